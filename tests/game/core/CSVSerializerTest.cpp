/*
 * Pins down how CSV text becomes rows, how header texts are matched to fields and how cells are
 * converted to typed values. ParseCSV is tested alone through a table of cases. The conversion
 * tests skip it and go through Read, which feeds one cell to Create. The remaining tests mostly
 * run Deserialize, which takes text through parsing, header matching and conversion. A bad cell
 * surfaces as CsvValueError from Create, and as CsvDataError with table, row and column from
 * Deserialize.
 */
#include "game/core/CSVSerializer.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "game/core/DataPlanet.h"

namespace wb {
namespace {

using Rows = std::vector<std::vector<std::string>>;

// text is the raw input and rows the exact cells expected, with no trimming applied. what is
// printed when a case fails.
struct ParseCase {
    const char* what;
    std::string text;
    char separator;
    Rows rows;
};

class ParseCSVCases : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseCSVCases, GivesTheRowsAndCells) {
    const ParseCase& c = GetParam();
    EXPECT_EQ(CSVSerializer::ParseCSV(c.text, c.separator), c.rows) << c.what;
}

// A closing quote ends its cell at once and swallows one following separator, so \"x\"y,z gives x,
// y, z and a quoted a followed by a separator gives a single cell. A row's end adds the pending
// cell only if it holds text or was quoted: a,b, has two cells, while an empty pair of quotes
// counts as one. Inside quotes \"\" and a backslash before a quote both give a quote, and
// backslash n gives a line feed. Other backslashes stay, as do those outside quotes.
INSTANTIATE_TEST_SUITE_P(
    Format, ParseCSVCases,
    ::testing::Values(
        ParseCase{"CR LF with a final line end",
                  "name,isUnlockByAds\r\nEarth,False\r\nMars,True\r\n",
                  ',',
                  {{"name", "isUnlockByAds"}, {"Earth", "False"}, {"Mars", "True"}}},
        ParseCase{"lone LF and lone CR", "a,b\nc,d\re,f", ',', {{"a", "b"}, {"c", "d"}, {"e", "f"}}},
        ParseCase{"blank lines are no rows", "\r\na\n\n\nb\r\n\r\n\rc\n\n", ',', {{"a"}, {"b"}, {"c"}}},
        ParseCase{"empty text", "", ',', {}}, ParseCase{"only line ends", "\r\n\n\r", ',', {}},
        ParseCase{"a trailing separator adds no cell", "a,b,\nc", ',', {{"a", "b"}, {"c"}}},
        ParseCase{"an inner empty cell is kept", "a,,b", ',', {{"a", "", "b"}}},
        ParseCase{"a lone separator is one empty cell", ",\nx", ',', {{""}, {"x"}}},
        ParseCase{"cells are not trimmed", " a , b ", ',', {{" a ", " b "}}},
        ParseCase{"separator and line ends inside quotes",
                  "\"Big, red\",TRUE\n\"two\r\nlines\",x",
                  ',',
                  {{"Big, red", "TRUE"}, {"two\r\nlines", "x"}}},
        ParseCase{"doubled quote", "\"say \"\"hi\"\"\",b", ',', {{"say \"hi\"", "b"}}},
        ParseCase{"backslash quote", "\"a\\\"b\"", ',', {{"a\"b"}}},
        ParseCase{"backslash n is a line feed", "\"a\\nb\",c", ',', {{"a\nb", "c"}}},
        ParseCase{"other backslashes stay", "\"a\\tb\\\\x\",c\\n", ',', {{"a\\tb\\\\x", "c\\n"}}},
        ParseCase{"an empty quoted cell is kept", "\"\",b\n\"\"", ',', {{"", "b"}, {""}}},
        ParseCase{
            "the closing quote ends the cell", "\"a,b\",c\n\"x\"y,z", ',', {{"a,b", "c"}, {"x", "y", "z"}}},
        ParseCase{"text before a quote joins the cell", "ab\"c,d\",e", ',', {{"abc,d", "e"}}},
        ParseCase{"a closing quote swallows one separator", "\"a\",", ',', {{"a"}}},
        ParseCase{"an unterminated quote runs to the end", "x,\"abc,def\nghi", ',', {{"x", "abc,def\nghi"}}},
        ParseCase{"another separator", "a;b,c;\"d;e\"\n", ';', {{"a", "b,c", "d;e"}}},
        ParseCase{"tab separator", "a\tb\t\tc", '\t', {{"a", "b", "", "c"}}}));

// A record with a field of every kind the reader converts.
struct Sample {
    std::string text;
    // The initialisers matter to the tests: an empty cell or an unmatched column leaves them in
    // place.
    bool flag = false;
    int16_t small = 0;
    int32_t whole = 0;
    int64_t big = 0;
    float ratio = 0.0f;
    double precise = 0.0;
    WeaponType weapon = WeaponType::None;
    std::vector<int32_t> numbers;
    std::vector<std::string> words;
    std::vector<PlanetType> planets;

    // The array is a static local, so the returned span stays valid after the call. Its size is
    // written out and must grow with each added field, since surplus initialisers do not compile.
    static std::span<const CsvField<Sample>> Fields() {
        static const std::array<CsvField<Sample>, 11> fields{
            MakeCsvField("text", &Sample::text),       MakeCsvField("flag", &Sample::flag),
            MakeCsvField("small", &Sample::small),     MakeCsvField("whole", &Sample::whole),
            MakeCsvField("big", &Sample::big),         MakeCsvField("ratio", &Sample::ratio),
            MakeCsvField("precise", &Sample::precise), MakeCsvField("weapon", &Sample::weapon),
            MakeCsvField("numbers", &Sample::numbers), MakeCsvField("words", &Sample::words),
            MakeCsvField("planets", &Sample::planets),
        };
        return fields;
    }
};

// Builds a table of one column and one cell and returns the record made from it, leaving the other
// fields at their defaults. The parser is bypassed, so a cell may hold commas without quotes.
Sample Read(const std::string& column, const std::string& cell) {
    const CSVSerializer::Row cells{cell};
    return CSVSerializer::Create<Sample>(cells, CSVSerializer::BuildHeaderTable({column}));
}

TEST(CSVSerializerSetValue, BooleansInAnyCaseWithSpacesButNotDigits) {
    EXPECT_TRUE(Read("flag", "true").flag);
    EXPECT_TRUE(Read("flag", "TRUE").flag);
    EXPECT_TRUE(Read("flag", " tRuE ").flag);
    EXPECT_FALSE(Read("flag", "False").flag);
    // Spaces around the word are dropped, but one inside it is an error, and numbers do not stand
    // for booleans.
    for (const char* bad : {"1", "0", "yes", "truex", "t rue"}) {
        EXPECT_THROW(Read("flag", bad), CsvValueError) << bad;
    }
}

TEST(CSVSerializerSetValue, IntegersRoundHalvesToEvenFromACellWithAPoint) {
    // A cell with a decimal point is rounded to the nearest integer, and a half goes to the even
    // neighbour: 2.5 gives 2 and 3.5 gives 4. Leading zeros do not mean octal, and spaces around
    // the number are ignored.
    const std::vector<std::pair<std::string, int32_t>> cases{
        {"7", 7},
        {"2.5", 2},
        {"3.5", 4},
        {"-2.5", -2},
        {"-3.5", -4},
        {"2.51", 3},
        {"0.5", 0},
        {"1.5", 2},
        {" +12 ", 12},
        {"-7", -7},
        {"007", 7},
        {" 4.0 ", 4},
        {"2147483647", INT32_MAX},
        {"-2147483648", INT32_MIN},
        {"2147483646.5", 2147483646},
    };
    for (const auto& [cell, expected] : cases) {
        EXPECT_EQ(Read("whole", cell).whole, expected) << cell;
    }
    // The range is checked after rounding. 2147483646.5 rounds down to the even 2147483646 and
    // fits, while 2147483647.5 would become 2147483648 and is refused. Exponents are refused as
    // well, although floating-point fields accept them.
    for (const char* bad : {"1e3", "12abc", "+-1", "- 1", "2147483648", "-2147483649", "2147483647.5", "abc",
                            ".", "nan", "1,5"}) {
        EXPECT_THROW(Read("whole", bad), CsvValueError) << bad;
    }
    EXPECT_EQ(Read("small", "-32768").small, INT16_MIN);
    EXPECT_THROW(Read("small", "32768"), CsvValueError);
    EXPECT_EQ(Read("big", "9223372036854775807").big, INT64_MAX);
    EXPECT_EQ(Read("big", "-9223372036854775808").big, INT64_MIN);
    EXPECT_THROW(Read("big", "9223372036854775808"), CsvValueError);
    // As a double, INT64_MAX rounds up to exactly this value, 2^63. A range test made in floating
    // point therefore has to exclude its upper bound, or the conversion would overflow.
    EXPECT_THROW(Read("big", "9223372036854775808.0"), CsvValueError);
}

TEST(CSVSerializerSetValue, FloatingPointNumbers) {
    EXPECT_FLOAT_EQ(Read("ratio", "1.5").ratio, 1.5f);
    EXPECT_FLOAT_EQ(Read("ratio", " -0.25 ").ratio, -0.25f);
    EXPECT_FLOAT_EQ(Read("ratio", "+3").ratio, 3.0f);
    EXPECT_DOUBLE_EQ(Read("precise", "1e-3").precise, 0.001);
    for (const char* bad : {"abc", "1.5x", "1,5", "++1", "1e999"}) {
        EXPECT_THROW(Read("precise", bad), CsvValueError) << bad;
    }
    // 1e39 fits a double but exceeds the largest float, about 3.4e38, so the range depends on the
    // field's own type. 1e999 above is too large even for a double.
    EXPECT_THROW(Read("ratio", "1e39"), CsvValueError);
}

TEST(CSVSerializerSetValue, EnumerationsByNameOrNumber) {
    EXPECT_EQ(Read("weapon", "Laser").weapon, WeaponType::Laser);
    EXPECT_EQ(Read("weapon", "MachineDragon").weapon, WeaponType::MachineDragon);
    EXPECT_EQ(Read("weapon", "3").weapon, WeaponType::LaserShip1);
    // Names must match exactly. Unlike numbers and booleans, an enumeration cell is neither
    // trimmed nor compared without regard to case.
    for (const char* bad : {"laser", "Unknown", " Laser"}) {
        EXPECT_THROW(Read("weapon", bad), CsvValueError) << bad;
    }
}

TEST(CSVSerializerSetValue, ArraysSplitAtCommasAndConvertEachPiece) {
    EXPECT_EQ(Read("numbers", "1,2,3").numbers, (std::vector<int32_t>{1, 2, 3}));
    // Pieces follow the rules of the element type: \" 2.5\" is trimmed and rounded to 2, and 3.5
    // becomes 4. Text pieces keep their spaces and may be empty, as the next check shows.
    EXPECT_EQ(Read("numbers", "1, 2.5,3.5").numbers, (std::vector<int32_t>{1, 2, 4}));
    EXPECT_EQ(Read("words", "a, b,,c").words, (std::vector<std::string>{"a", " b", "", "c"}));
    EXPECT_EQ(Read("planets", "Earth,8,Mars").planets,
              (std::vector<PlanetType>{PlanetType::Earth, PlanetType::Venus, PlanetType::Mars}));
    EXPECT_THROW(Read("numbers", "1,x"), CsvValueError);
    // An empty piece between commas is an error for numbers, although a wholly empty cell is
    // allowed and leaves the array at its default.
    EXPECT_THROW(Read("numbers", "1,,2"), CsvValueError);
    EXPECT_THROW(Read("planets", "Earth,Vulcan"), CsvValueError);
}

TEST(CSVSerializerSetValue, AnEmptyCellLeavesTheDefault) {
    // Empty cells are skipped before conversion. That is why a number or enumeration column may
    // have gaps without raising an error.
    const CSVSerializer::Row header{"text", "flag", "whole", "weapon", "numbers"};
    const Sample sample =
        CSVSerializer::Create<Sample>({"", "", "", "", ""}, CSVSerializer::BuildHeaderTable(header));
    EXPECT_EQ(sample.text, "");
    EXPECT_FALSE(sample.flag);
    EXPECT_EQ(sample.whole, 0);
    EXPECT_EQ(sample.weapon, WeaponType::None);
    EXPECT_TRUE(sample.numbers.empty());
}

TEST(CSVSerializerHeader, ExactTextFirstThenTheNormalisedKey) {
    // "Name" fills name through its normalised key; "IsUnlockByAds" matches no field exactly, and its
    // normalised key "isunlockbyads" is not the field name either.
    auto planets = CSVSerializer::Deserialize<DataPlanet>("Name,IsUnlockByAds\nEarth,true\n");
    ASSERT_EQ(planets.size(), 1u);
    EXPECT_EQ(planets[0].name, "Earth");
    EXPECT_FALSE(planets[0].isUnlockByAds);

    // Normalising lowers the case and drops spaces and punctuation, so \"NA ME!\" becomes
    // \"name\".
    planets = CSVSerializer::Deserialize<DataPlanet>("NA ME!,isUnlockByAds\nEarth,true\n");
    EXPECT_EQ(planets[0].name, "Earth");
    EXPECT_TRUE(planets[0].isUnlockByAds);

    // The first column to claim a key keeps it.
    planets = CSVSerializer::Deserialize<DataPlanet>("name,Name\nfirst,second\n");
    EXPECT_EQ(planets[0].name, "first");
    planets = CSVSerializer::Deserialize<DataPlanet>("N-a-m-e,Name\nfirst,second\n");
    EXPECT_EQ(planets[0].name, "first");
}

TEST(CSVSerializerHeader, ATextThatIsAlreadyAKeyIsAnError) {
    // In the second header Name has already claimed the key name through its normalised form, so
    // the later exact name clashes with it. The reverse order, name then Name, is accepted: the
    // text Name is new, and its normalised key is simply not taken over. In the third header two
    // empty headings clash.
    for (const char* header : {"name,isUnlockByAds,name", "Name,isUnlockByAds,name", ",x,,y"}) {
        const std::string text = std::string(header) + "\nEarth,False\n";
        try {
            (void)CSVSerializer::Deserialize<DataPlanet>(text, "dataPlanet");
            // Records a failure without leaving the test, so the remaining headers are still
            // tried.
            ADD_FAILURE() << header;
        } catch (const CsvDataError& e) {
            EXPECT_EQ(e.Table(), "dataPlanet");
            // Rows and columns count from 1 and the header is row 1. The column reported is the
            // repeated one, not the first holder of the key.
            EXPECT_EQ(e.Row(), 1) << header;
            EXPECT_EQ(e.Column(), 3) << header;
        }
    }
}

TEST(CSVSerializerCreate, ColumnsAndCellsThatMatchNothingAreIgnored) {
    const auto planets = CSVSerializer::Deserialize<DataPlanet>(
        "extra,isUnlockByAds,name\r\n"
        "x,True,Saturn,beyond the header\r\n"
        "y,True\r\n"  // short row: name stays empty
        "\r\n"
        "z,False,Pluto\r\n");
    // The blank line makes no record. The fourth cell of the first row has no heading and is
    // dropped. This stops the test before the indexing below if a record is missing.
    ASSERT_EQ(planets.size(), 3u);
    EXPECT_EQ(planets[0].name, "Saturn");
    EXPECT_TRUE(planets[0].isUnlockByAds);
    EXPECT_EQ(planets[1].name, "");
    EXPECT_TRUE(planets[1].isUnlockByAds);
    EXPECT_EQ(planets[2].name, "Pluto");
    EXPECT_FALSE(planets[2].isUnlockByAds);
}

TEST(CSVSerializerDeserialize, QuotedNamesAndEscapes) {
    // The last row ends in a separator, which adds no cell, so its flag column is missing rather
    // than invalid. Spaces around false are accepted.
    const auto planets = CSVSerializer::Deserialize<DataPlanet>(
        "name,isUnlockByAds\n"
        "\"Big, red\",TRUE\n"
        "\"the \"\"blue\"\" one\", false \n"
        "\"a\\nb\",\n");
    ASSERT_EQ(planets.size(), 3u);
    EXPECT_EQ(planets[0].name, "Big, red");
    EXPECT_TRUE(planets[0].isUnlockByAds);
    EXPECT_EQ(planets[1].name, "the \"blue\" one");
    EXPECT_FALSE(planets[1].isUnlockByAds);
    EXPECT_EQ(planets[2].name, "a\nb");
}

TEST(CSVSerializerDeserialize, ABadCellNamesTableRowAndColumnAndReturnsNothing) {
    try {
        (void)CSVSerializer::Deserialize<DataPlanet>(
            "name,isUnlockByAds\n"
            "Earth,False\n"
            "\n"  // blank lines are not rows
            "Mars,1\n"
            "Venus,False\n",
            "dataPlanet");
        FAIL() << "a boolean cell of 1 must be an error";
    } catch (const CsvDataError& e) {
        EXPECT_EQ(e.Table(), "dataPlanet");
        // The header is row 1, Earth row 2 and Mars row 3. Since blank lines are not counted, the
        // reported row can be smaller than the line number in the text.
        EXPECT_EQ(e.Row(), 3);
        EXPECT_EQ(e.Column(), 2);
        EXPECT_EQ(e.ColumnName(), "isUnlockByAds");
        const std::string message = e.what();
        EXPECT_NE(message.find("dataPlanet"), std::string::npos) << message;
        EXPECT_NE(message.find("row 3"), std::string::npos) << message;
        EXPECT_NE(message.find("isUnlockByAds"), std::string::npos) << message;
        // The message quotes the offending cell, so the bad value can be found without opening the
        // table.
        EXPECT_NE(message.find("\"1\""), std::string::npos) << message;
    }
    try {
        (void)CSVSerializer::Deserialize<Sample>("text,weapon\nok,Laser\nbad,Phaser\n", "weapons");
        FAIL() << "an unknown enumeration name must be an error";
    } catch (const CsvDataError& e) {
        // The valid Laser row comes before the bad one, and the call still throws instead of
        // returning the records read so far.
        EXPECT_EQ(e.Row(), 3);
        EXPECT_EQ(e.ColumnName(), "weapon");
    }
}

TEST(CSVSerializerDeserialize, MissingEmptyAndHeaderOnlyTables) {
    // Text made of line ends alone yields no rows, so it fails in the same way as empty text.
    for (const char* text : {"", "\r\n\r\n"}) {
        try {
            (void)CSVSerializer::Deserialize<DataPlanet>(text, "dataPlanet");
            ADD_FAILURE() << "an empty table must be an error";
        } catch (const CsvDataError& e) {
            EXPECT_EQ(e.Table(), "dataPlanet");
            EXPECT_NE(std::string(e.what()).find("no header row"), std::string::npos);
        }
    }
    // A header without data rows is a valid table with no records, not an error.
    EXPECT_TRUE(CSVSerializer::Deserialize<DataPlanet>("name,isUnlockByAds\r\n").empty());
}

}  // namespace
}  // namespace wb
