/*
 * Checks the two text formats: splitting by regular expression, and flat XML records written and
 * read back. The split tests use the patterns for line ends and for commas outside quotes, and pin
 * down where empty pieces appear. Failures are expected as a false or empty result with an error
 * text, not as an exception.
 */
#include <gtest/gtest.h>

#include "engine/format/Regex.h"
#include "engine/format/XmlRecord.h"

using namespace engine;

namespace {

// The lookahead accepts a comma only if the quotes after it pair up. In a,"b,c",d the first comma
// has two quotes after it and splits; the one between b and c has one and does not.
const char* kCommaOutsideQuotes = R"(,(?=(?:[^"]*"[^"]*")*(?![^"]*")))";

std::vector<std::string> split(const Regex& re, std::string_view text) {
    std::vector<std::string> out;
    EXPECT_TRUE(re.split(text, out));
    return out;
}

TEST(Regex, SplitsLikeTheTableFormatNeeds) {
    // The two-character line ends come first. With \r tried before \r\n, one Windows line end
    // would count as two separators and leave an extra empty piece.
    const Regex lines(R"(\r\n|\n\r|\n|\r)");
    ASSERT_TRUE(lines.valid()) << lines.error();
    EXPECT_TRUE(lines.jitCompiled());
    using V = std::vector<std::string>;
    EXPECT_EQ(split(lines, "a\r\nb\n\rc\nd\re"), (V{"a", "b", "c", "d", "e"}));
    EXPECT_EQ(split(lines, "a\n"), (V{"a", ""})) << "a trailing separator leaves an empty piece";
    EXPECT_EQ(split(lines, "a\n\n"), (V{"a", "", ""}));
    EXPECT_EQ(split(lines, "\r\n\r\n"), (V{"", "", ""}));
    EXPECT_EQ(split(lines, "solo"), (V{"solo"}));
    EXPECT_EQ(split(lines, ""), (V{""}));

    const Regex fields(kCommaOutsideQuotes);
    ASSERT_TRUE(fields.valid()) << fields.error();
    EXPECT_EQ(split(fields, R"(a,"b,c",d)"), (V{"a", R"("b,c")", "d"}));
    EXPECT_EQ(split(fields, ",a,"), (V{"", "a", ""}));
    EXPECT_EQ(split(fields, R"(x,"say ""hi"", ok",y)"), (V{"x", R"("say ""hi"", ok")", "y"}));
    // The first comma has a single quote after it and stays; the second has none, which is even,
    // and splits.
    EXPECT_EQ(split(fields, R"(a,"open,b)"), (V{R"(a,"open)", "b"})) << "only commas with an even quote count after them";
}

TEST(Regex, LongLinesStayFastAndBounded) {
    // Quadratic in commas for this pattern; with JIT a 22,000-character line still splits quickly.
    std::string line;
    for (int i = 0; i < 2000; ++i) line += "\"a,b\",cell,";
    const Regex fields(kCommaOutsideQuotes);
    std::vector<std::string> out;
    std::string error;
    ASSERT_TRUE(fields.split(line, out, &error)) << error;
    // Each of the 2000 rounds adds two commas outside quotes, so 4000 separators make 4001 pieces,
    // the last one empty.
    EXPECT_EQ(out.size(), 4001u);
}

TEST(Regex, ReportsBadPatternsInsteadOfThrowing) {
    const Regex bad("(unclosed");
    EXPECT_FALSE(bad.valid());
    EXPECT_FALSE(bad.error().empty());
    std::vector<std::string> out{"kept"};
    EXPECT_FALSE(bad.split("x", out));
    // A failed split leaves the caller's vector as it was.
    EXPECT_EQ(out, std::vector<std::string>{"kept"});
    EXPECT_FALSE(bad.search("x"));
    EXPECT_TRUE(Regex("b+").search("abbbc"));
}

TEST(XmlRecord, WritesTheDeclaredFormAndReadsItBack) {
    const XmlFields fields{{"x", "1"}, {"name", "a<b & \"c\""}, {"empty", ""}};
    const std::string xml = writeXmlRecord("Point", fields);
    // Finding the text at position 0 with rfind limited to 0 is a starts-with test.
    EXPECT_EQ(xml.rfind("<?xml version=\"1.0\" encoding=\"utf-8\"?><Point><x>1</x>", 0), 0u) << xml;
    EXPECT_EQ(xml.find('\n'), std::string::npos) << "no indentation";
    const auto back = readXmlRecord(xml, "Point");
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, fields);
}

TEST(XmlRecord, ReaderIsLenientAboutFormButStrictAboutTheRecord) {
    const std::string withBomAndNamespaces =
        "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Point xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n"
        "  <y>2</y>\n  <x>1</x>\n  <x>9</x>\n</Point>";
    const auto fields = readXmlRecord(withBomAndNamespaces, "Point");
    ASSERT_TRUE(fields);
    // Fields keep the order of the document, y before x, and the second x with 9 is dropped.
    EXPECT_EQ(*fields, (XmlFields{{"y", "2"}, {"x", "1"}})) << "first value of a repeated field";

    std::string error;
    EXPECT_FALSE(readXmlRecord("<Other><x>1</x></Other>", "Point", &error));
    EXPECT_NE(error.find("Other"), std::string::npos);
    for (const char* broken : {"", "<Point>", "<Point><x>1</Point>", "not xml", "<?xml version=\"1.0\"?>"})
        EXPECT_FALSE(readXmlRecord(broken, "Point")) << broken;
}

}  // namespace
