#pragma once
// A compiled regular expression (PCRE2, JIT-compiled where the platform allows).
// Byte-oriented: patterns and subjects are UTF-8 byte strings and '.' or [^x] match single bytes,
// so an ill-formed subject never fails a match.
//
//   engine::Regex comma(R"(,(?=(?:[^"]*"[^"]*")*(?![^"]*")))");
//   auto cells = comma.split(line);   // like .NET Regex.Split: trailing empty pieces kept
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Regex {
public:
    explicit Regex(std::string_view pattern);
    ~Regex();
    Regex(Regex&&) noexcept;
    Regex& operator=(Regex&&) noexcept;
    Regex(const Regex&) = delete;
    Regex& operator=(const Regex&) = delete;

    bool valid() const;
    // Why the pattern did not compile (empty when valid).
    const std::string& error() const;
    const std::string& pattern() const;
    bool jitCompiled() const;

    struct Span {
        size_t begin;
        size_t end;
    };
    // Every non-overlapping match, left to right. An empty match advances by one byte.
    // False (with `error` filled when given) when matching hit a resource limit.
    bool findAll(std::string_view subject, std::vector<Span>& out, std::string* error = nullptr) const;
    bool search(std::string_view subject) const;

    // The pieces between matches, in order, empty ones included; no match gives the whole subject.
    // False (and `out` untouched) when matching failed on a resource limit.
    bool split(std::string_view subject, std::vector<std::string>& out, std::string* error = nullptr) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
