/*
 * Checks which entries of a folder are taken for transfer, in what order they are listed, and how
 * a path is shown as one line of valid text. The folder tests put real files into a TempDir and
 * compare the listing as text through textsOf; the two tables call IsTransferName and DisplayPath
 * directly.
 */
#include "transfer/collect_files.h"

#include <gtest/gtest.h>

#include "platform/path_text.h"
#include "support/temp_dir.h"
#include "transfer/display_path.h"

namespace ferrybox {
namespace {

// The names a listing found, as text.
std::vector<std::string> textsOf(const std::vector<FolderFiles::Name>& names) {
    std::vector<std::string> texts;
    for (const auto& name : names) texts.push_back(PathText::ofNative(name));
    return texts;
}

TEST(CollectFiles, TakesFilesStartingWithZFLEInEitherCase) {
    struct Case {
        const char* name;
        bool taken;
    };
    // The first character decides: ".F1" and " F1" are refused although an F follows, and the
    // Cyrillic Ё is not the Latin E it resembles.
    const Case cases[] = {{"Z1", true},  {"z1", true},   {"F", true},      {"f.dbf", true},
                          {"Lx", true},  {"lx", true},   {"E", true},      {"e9", true},
                          {"A1", false}, {".F1", false}, {"ф.dbf", false}, {" F1", false},
                          {"Ё", false}};
    for (const auto& c : cases) EXPECT_EQ(IsTransferName(c.name), c.taken) << c.name;
}

// A1.txt drops out by its name and Feb by its kind, which leaves F1.txt alone.
TEST(CollectFiles, TakesRegularFilesAndLeavesFolders) {
    test::TempDir dir;
    test::writeFile(dir / "F1.txt", "");
    test::writeFile(dir / "A1.txt", "");
    std::filesystem::create_directory(dir / "Feb");

    auto found = CollectFiles(dir.path());

    EXPECT_EQ(textsOf(found.files.names), std::vector<std::string>{"F1.txt"});
    EXPECT_EQ(found.files.pathAt(0), dir / "F1.txt");
    EXPECT_TRUE(found.links.empty());
    auto missing = CollectFiles(dir / "missing");
    EXPECT_TRUE(missing.files.empty() && missing.links.empty());
}

TEST(CollectFiles, ListsByNameWhateverOrderTheFolderKeeps) {
    test::TempDir dir;
    // Created out of order on purpose. The order is by character and not by number: F10 comes
    // before F2 because 1 sorts before 2.
    const std::vector<std::string> created{"Z9", "E1", "F10", "F2", "Lb", "La"};
    for (const auto& name : created) test::writeFile(dir / name, "");

    EXPECT_EQ(textsOf(CollectFiles(dir.path()).files.names),
              (std::vector<std::string>{"E1", "F10", "F2", "La", "Lb", "Z9"}));
}

TEST(DisplayPath, KeepsOneNameOnOneLineInValidText) {
    struct Case {
        std::string path;
        std::string shown;
    };
    // Control characters and bytes that are not valid UTF-8 become one question mark each, while
    // valid Cyrillic stays. \xe2\x82 begins a three-byte character that is cut short and gives two
    // marks; \xd0 lacks its second byte and gives one.
    const Case cases[] = {{"/q/F1.txt", "/q/F1.txt"},
                          {"/q/Fотчет.dbf", "/q/Fотчет.dbf"},
                          {"/q/F\xff\xfe.dbf", "/q/F??.dbf"},
                          {"/q/F\nx\r\t.txt", "/q/F?x??.txt"},
                          {"/q/F\xd0", "/q/F?"},
                          {"/q/F\xe2\x82", "/q/F??"}};
    for (const auto& c : cases) EXPECT_EQ(DisplayPath(c.path), c.shown) << c.path;
}

}  // namespace
}  // namespace ferrybox
