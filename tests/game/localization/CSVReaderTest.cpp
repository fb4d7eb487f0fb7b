/*
 * Feeds small CSV texts to the parser and compares the rows it returns. The header line gives the
 * column names, and a later line becomes a map from those names to typed cells: integer, float or
 * text. Most tests call Parse on text in memory, while the two about resources call Read with a
 * table name. Where a complaint is expected, a log capture is created before the call so that the
 * message lands in it.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "ui/GxCSVReader.h"

using game::CSVRow;
using game::CSVValue;
using game::GxCSVReader;

namespace {

// Throws when the column is absent or when its cell was read as a number, so a wrongly typed cell
// fails the test instead of being converted.
std::string str(const CSVRow& row, const std::string& column) { return std::get<std::string>(row.at(column)); }

TEST(GxCSVReader, OneRowTableWithAFinalLineBreak) {
    const auto rows = GxCSVReader::Parse("id,en\nstage,STAGE\n");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].size(), 2u);
    EXPECT_EQ(str(rows[0], "id"), "stage");
    EXPECT_EQ(str(rows[0], "en"), "STAGE");
}

TEST(GxCSVReader, CellsAreCleanedAndTyped) {
    struct Case {
        std::string cell;
        CSVValue value;
    };
    // 2147483648 is one above the largest int32_t and so becomes a float, while 1e99 exceeds the
    // float range and stays text. Number parsers such as strtof accept nan, inf and 0x1A, yet here
    // they must remain text. Spaces are ignored around a number but kept around text.
    for (const Case& c : {Case{"\"Hello, world\"", std::string("Hello, world")}, Case{"12", int32_t(12)},
                          Case{" -7 ", int32_t(-7)}, Case{"+3", int32_t(3)}, Case{"1.5", 1.5f},
                          Case{"-0.25", -0.25f}, Case{"1e3", 1000.0f}, Case{"12a", std::string("12a")},
                          Case{"a\\b", std::string("ab")}, Case{"\"\"quoted\"\"", std::string("quoted")},
                          Case{"say \"\"hi\"\"", std::string("say \"\"hi")}, Case{"  padded  ", std::string("  padded  ")},
                          Case{"2147483648", 2147483648.0f}, Case{"nan", std::string("nan")},
                          Case{"inf", std::string("inf")}, Case{"1e99", std::string("1e99")},
                          Case{"0x1A", std::string("0x1A")}, Case{"-", std::string("-")}, Case{"\"\"", std::string()}}) {
        const auto rows = GxCSVReader::Parse("id,v\nx," + c.cell + "\n");
        ASSERT_EQ(rows.size(), 1u) << c.cell;
        // Comparing variants checks the held type before the value, so 12 read as a float would
        // not equal int32_t(12).
        EXPECT_EQ(rows[0].at("v"), c.value) << "cell [" << c.cell << "]";
    }
}

TEST(GxCSVReader, LinesWithAnEmptyFirstCellAreSkipped) {
    // Mixes CR LF, LF CR and a lone CR, and leaves the last line without a break. The orphan line
    // and the blank one have an empty first cell, so stage, level and last remain.
    const auto rows = GxCSVReader::Parse("id,en\r\n,orphan\r\n\r\nstage,STAGE\n\rlevel,LV\rlast,L");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(str(rows[0], "id"), "stage");
    EXPECT_EQ(str(rows[1], "id"), "level") << "LF CR is one line break";
    EXPECT_EQ(str(rows[2], "en"), "L");
}

TEST(GxCSVReader, CellsAndColumnsAreMatchedUpToTheShorterCount) {
    const auto rows = GxCSVReader::Parse("id,en,ko\nshort,S\nlong,L,K,extra,more\n");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].count("ko"), 0u) << "missing cells are absent, not empty";
    EXPECT_EQ(rows[1].size(), 3u) << "cells beyond the header are ignored";

    const auto dup = GxCSVReader::Parse("id,en,en\nx,first,second\n");
    EXPECT_EQ(str(dup[0], "en"), "second") << "a repeated column name keeps the later cell";

    // Quotes and spaces in the header become part of the key, unlike the quotes around a cell.
    const auto quotedHeader = GxCSVReader::Parse("\"id\", en\nx,y\n");
    EXPECT_EQ(quotedHeader[0].count("\"id\""), 1u) << "header names are used exactly as written";
    EXPECT_EQ(quotedHeader[0].count(" en"), 1u);
}

TEST(GxCSVReader, ShortTextsAndByteOrderMarksAreHandled) {
    EXPECT_TRUE(GxCSVReader::Parse("").empty());
    EXPECT_TRUE(GxCSVReader::Parse("id,en").empty()) << "a header alone has no rows";
    // EF BB BF is the UTF-8 byte-order mark. Left in place, it would make the first key differ
    // from "id", and looking up ids would fail.
    const auto rows = GxCSVReader::Parse("\xEF\xBB\xBFid,en\nstage,S");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].count("id"), 1u) << "a byte-order mark is not part of the first column name";
}

TEST(GxCSVReader, AMissingResourceLogsAndGivesNoRows) {
    engine::LogCapture log;
    EXPECT_TRUE(GxCSVReader::Read("no_such_table").empty());
    EXPECT_TRUE(log.contains("no_such_table"));
    EXPECT_TRUE(GxCSVReader::Read("../config/secure-prefs").empty()) << "names stay inside the content folder";
}

TEST(GxCSVReader, TheShippedTableHasEveryLookedUpIdInBothLanguages) {
    const auto rows = GxCSVReader::Read("lang");
    // Without a lower bound, the loop over the rows below would pass on an empty table.
    ASSERT_GT(rows.size(), 20u);
    for (const char* id : {"stage", "damage", "level", "start", "loading"}) {
        const CSVRow* found = nullptr;
        // The type is tested first because str throws on a numeric id.
        for (const auto& r : rows)
            if (std::get_if<std::string>(&r.at("id")) && str(r, "id") == id) found = &r;
        ASSERT_NE(found, nullptr) << id;
        EXPECT_FALSE(str(*found, "en").empty()) << id;
        EXPECT_FALSE(str(*found, "ko").empty()) << id;
    }
    for (const auto& r : rows) {
        ASSERT_TRUE(std::holds_alternative<std::string>(r.at("id")));
        for (const char* lang : {"en", "ko"}) {
            ASSERT_EQ(r.count(lang), 1u) << str(r, "id") << " has no " << lang;
            EXPECT_TRUE(std::holds_alternative<std::string>(r.at(lang))) << str(r, "id") << " is a number in " << lang;
        }
    }
}

}  // namespace

namespace {

// Cells of a one-row table, in header order (the header names the columns c0, c1, ...).
std::vector<std::string> cellsOf(const std::string& line, size_t columns) {
    std::string header;
    for (size_t i = 0; i < columns; ++i) header += (i ? ",c" : "c") + std::to_string(i);
    const auto rows = GxCSVReader::Parse(header + "\n" + line + "\n");
    std::vector<std::string> out;
    // A line whose first cell is empty gives no row, so the result is an empty vector, not a list
    // of placeholders.
    if (rows.empty()) return out;
    for (size_t i = 0; i < columns; ++i) {
        auto it = rows[0].find("c" + std::to_string(i));
        out.push_back(it == rows[0].end() ? "<none>" : GxCSVReader::toText(it->second));
    }
    return out;
}

TEST(GxCSVReader, FieldsSplitAtCommasOutsideQuotesAsThePatternSays) {
    struct Case {
        std::string line;
        std::vector<std::string> cells;
    };
    // A comma splits when an even number of quotes follows it. In the line with the odd quote, the
    // first comma has one quote after it and stays in the cell, while the second has none and
    // splits.
    const Case cases[] = {
        {"a,b,c", {"a", "b", "c"}},
        {"a,\"b,c\",d", {"a", "b,c", "d"}},
        {"a,\"\",d", {"a", "", "d"}},
        {"\"x,\"\"y\"\",z\",w", {"x,\"\"y\"\",z", "w"}},
        {"a,\"b,c", {"a,\"b", "c", "<none>"}},  // an odd quote: split where the pattern would
        {"a,,", {"a", "", ""}},
    };
    for (const Case& c : cases) EXPECT_EQ(cellsOf(c.line, c.cells.size()), c.cells) << c.line;
}

TEST(GxCSVReader, ALineWithManyCommasIsSplitInOnePass) {
    // Counting the quotes ahead afresh at every comma would take about 20 billion steps for
    // 200,000 commas, which would show as a very slow test.
    const std::string line = "key" + std::string(200000, ',');
    const auto rows = GxCSVReader::Parse("id,en\n" + line + "\n");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(std::get<std::string>(rows[0].at("id")), "key");
}

TEST(GxCSVReader, ADamagedTableIsReadWithALogLine) {
    struct Case {
        std::string text;
        const char* logged;
        size_t rows;
    };
    const Case cases[] = {
        {"", "the table is empty", 0},
        {"id,en\n", "a header line without rows", 0},
        {"id,en\nstage,\"STAGE\n", "line 2 has an unbalanced double quote", 1},
        {"id,en\nstage,\xff\xfe\n", "not valid UTF-8", 1},
        {"id,en\n,a\n,b\n", "no rows with a key", 0},
    };
    for (const Case& c : cases) {
        // A new capture for each case keeps an earlier message from satisfying this check.
        engine::LogCapture log;
        EXPECT_EQ(GxCSVReader::Parse(c.text).size(), c.rows) << c.text;
        EXPECT_TRUE(log.contains(c.logged)) << c.text;
    }
    engine::LogCapture quiet;
    GxCSVReader::Parse("id,en\nstage,\"Stage, one\"\n");
    EXPECT_TRUE(quiet.lines().empty()) << "a sound table logs nothing";
}

}  // namespace
