// Wraps PCRE2 for matching 8-bit text, with the width macro set before pcre2.h as the library
// needs. Construction compiles the pattern and keeps either the code or an error text; findAll()
// and search() run it with match data made per call and a context shared within the thread.
// split() is built on findAll() and cuts between its matches.
#define PCRE2_CODE_UNIT_WIDTH 8
#include "engine/format/Regex.h"

#include <pcre2.h>

namespace engine {
namespace {

std::string pcreMessage(int code) {
    PCRE2_UCHAR buffer[256];
    if (pcre2_get_error_message(code, buffer, sizeof buffer) < 0) return "error " + std::to_string(code);
    return reinterpret_cast<const char*>(buffer);
}

// Lookaheads over long lines recurse deeply in JIT code; give it room beyond the 32 KiB default.
constexpr size_t kJitStackStart = 64 * 1024;
constexpr size_t kJitStackMax = 8 * 1024 * 1024;

}  // namespace

struct Regex::Impl {
    std::string pattern;
    std::string error;
    pcre2_code* code = nullptr;
    bool jit = false;

    // pcre2_code_free() accepts null, which is what a pattern that failed to compile leaves here.
    ~Impl() { pcre2_code_free(code); }
};

// Per-thread match resources, shared by every pattern (each pattern's ovector is tiny).
namespace {
struct MatchResources {
    pcre2_match_context* context = nullptr;
    pcre2_jit_stack* stack = nullptr;
    MatchResources() {
        context = pcre2_match_context_create(nullptr);
        stack = pcre2_jit_stack_create(kJitStackStart, kJitStackMax, nullptr);
        // Without a callback the third argument is the stack itself. If either allocation failed,
        // matching runs with PCRE2's default resources.
        if (context && stack) pcre2_jit_stack_assign(context, nullptr, stack);
    }
    ~MatchResources() {
        pcre2_jit_stack_free(stack);
        pcre2_match_context_free(context);
    }
};
MatchResources& resources() {
    // A JIT stack must not serve matches in two threads at once, hence one set per thread.
    thread_local MatchResources r;
    return r;
}
}  // namespace

Regex::Regex(std::string_view pattern) : impl_(std::make_unique<Impl>()) {
    impl_->pattern = std::string(pattern);
    int code = 0;
    PCRE2_SIZE offset = 0;
    impl_->code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), 0, &code, &offset,
                                nullptr);
    if (!impl_->code) {
        impl_->error = pcreMessage(code) + " at offset " + std::to_string(offset);
        return;
    }
    // A pattern that JIT can't compile stays usable, as pcre2_match() then interprets it.
    impl_->jit = pcre2_jit_compile(impl_->code, PCRE2_JIT_COMPLETE) == 0;
}

Regex::~Regex() = default;
Regex::Regex(Regex&&) noexcept = default;
Regex& Regex::operator=(Regex&&) noexcept = default;

bool Regex::valid() const { return impl_ && impl_->code; }
const std::string& Regex::error() const { return impl_->error; }
const std::string& Regex::pattern() const { return impl_->pattern; }
bool Regex::jitCompiled() const { return impl_ && impl_->jit; }

bool Regex::findAll(std::string_view subject, std::vector<Span>& out, std::string* error) const {
    out.clear();
    if (!valid()) {
        if (error) *error = "invalid pattern: " + impl_->error;
        return false;
    }
    pcre2_match_data* md = pcre2_match_data_create_from_pattern(impl_->code, nullptr);
    if (!md) {
        if (error) *error = "out of memory";
        return false;
    }
    const auto* text = reinterpret_cast<PCRE2_SPTR>(subject.data());
    size_t at = 0;
    bool ok = true;
    while (at <= subject.size()) {
        // Passes the whole subject with an offset, not a shortened view, so lookbehinds and ^
        // still see the text before it.
        const int rc = pcre2_match(impl_->code, text, subject.size(), at, 0, md, resources().context);
        if (rc == PCRE2_ERROR_NOMATCH) break;
        if (rc < 0) {
            if (error) *error = pcreMessage(rc);
            ok = false;
            break;
        }
        const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(md);
        out.push_back({ov[0], ov[1]});
        // An empty match would repeat for ever at the same place, so it steps one byte on: x* over
        // "ab" matches at 0, 1 and 2, then position 3 ends the loop.
        at = ov[1] > ov[0] ? ov[1] : ov[1] + 1;
    }
    pcre2_match_data_free(md);
    if (!ok) out.clear();
    return ok;
}

bool Regex::search(std::string_view subject) const {
    if (!valid()) return false;
    pcre2_match_data* md = pcre2_match_data_create_from_pattern(impl_->code, nullptr);
    if (!md) return false;
    const int rc = pcre2_match(impl_->code, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), 0, 0, md,
                               resources().context);
    pcre2_match_data_free(md);
    // Errors such as an exceeded match limit count as no match here; findAll() tells them apart.
    return rc >= 0;
}

bool Regex::split(std::string_view subject, std::vector<std::string>& out, std::string* error) const {
    std::vector<Span> matches;
    if (!findAll(subject, matches, error)) return false;
    out.clear();
    out.reserve(matches.size() + 1);
    size_t from = 0;
    for (const Span& m : matches) {
        // An empty match at the very start or end splits nothing off.
        if (m.begin == m.end && (m.begin == 0 || m.begin == subject.size())) continue;
        // "," over "a,,b" gives "a", "" and "b"; a separator at the very end leaves an empty last
        // piece.
        out.emplace_back(subject.substr(from, m.begin - from));
        from = m.end;
    }
    out.emplace_back(subject.substr(from));
    return true;
}

}  // namespace engine
