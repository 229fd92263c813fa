// SPDX-License-Identifier: MIT
// Tests of the place of a path on POSIX systems: every spelling of one entry, a link to
// it (also one whose target does not exist yet) and a hard link give its place or its
// identity; another entry, or a directory that does not exist, does not. The facts of an
// entry itself tell a regular file's identity and its other names, and no link's.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "run/same_files.h"
#include "support/program_run.h"
#include "system/file_services.h"

namespace capsift {
namespace {

namespace fs = std::filesystem;

TEST(FilePlace, EverySpellingAndLinkOfAnEntryHasItsPlace) {
    capsift_test::TempDir temp;
    const fs::path d = temp.path() / "d";
    fs::create_directories(d / "sub");
    capsift_test::write_file(d / "f", "f\n");
    capsift_test::write_file(d / "g", "g\n");
    fs::create_symlink("f", d / "link");
    fs::create_symlink("sub/../new", d / "new_link");  // nothing there yet
    fs::create_hard_link(d / "g", d / "hard");
    struct Case {
        std::string path;  // below the temporary directory
        std::string like;  // a path of the same place
        bool same;
        bool other_names;  // of `path`
    };
    const Case cases[] = {
        {"d/f", "d/./f", true, false},
        {"d//f", "d/sub/../f", true, false},
        {"d/link", "d/f", true, false},
        {"d/hard", "d/g", true, true},
        {"d/new", "d/sub/../new", true, false},
        {"d/new_link", "d/new", true, false},
        {"d/g", "d/f", false, true},
        {"d/sub/new", "d/new", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path + " " + c.like);
        FilePlace place;
        FilePlace like;
        ASSERT_TRUE(query_file_place((temp.path() / c.path).c_str(), place));
        ASSERT_TRUE(query_file_place((temp.path() / c.like).c_str(), like));
        EXPECT_EQ(same_place(place, like), c.same);
        EXPECT_EQ(place.other_names, c.other_names);
    }
    FilePlace place;
    EXPECT_FALSE(query_file_place((temp.path() / "none" / "f").c_str(), place));
    EXPECT_FALSE(query_file_place((temp.path() / "d" / "f" / "x").c_str(), place));
    EXPECT_FALSE(query_file_place((temp.path() / "d" / "..").c_str(), place));
    EXPECT_FALSE(query_file_place("", place));
    ASSERT_TRUE(query_file_place("relative", place));
    EXPECT_STREQ(place.name, "relative");
}

TEST(FilePlace, TheFactsOfAnEntryTellARegularFilesIdentityAndOtherNames) {
    capsift_test::TempDir temp;
    capsift_test::write_file(temp.path() / "f", "f\n");
    capsift_test::write_file(temp.path() / "g", "g\n");
    fs::create_hard_link(temp.path() / "g", temp.path() / "hard");
    fs::create_symlink("f", temp.path() / "link");
    fs::create_directories(temp.path() / "d");
    struct Case {
        std::string name;
        EntryKind kind;
        bool identified;
        bool other_names;
    };
    const Case cases[] = {
        {"f", EntryKind::regular_file, true, false},
        {"hard", EntryKind::regular_file, true, true},
        {"link", EntryKind::link, false, false},
        {"d", EntryKind::directory, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = (temp.path() / c.name).string();
        EntryFacts facts;
        ASSERT_TRUE(query_entry_facts(path.c_str(), facts));
        EXPECT_EQ(facts.kind, c.kind);
        EXPECT_EQ(facts.identified, c.identified);
        EXPECT_EQ(facts.other_names, c.other_names);
        FileIdentity identity;
        if (c.identified) {
            ASSERT_TRUE(query_identity(path.c_str(), identity));
            EXPECT_EQ(facts.identity, identity);
        }
    }
    EntryFacts facts;
    EXPECT_FALSE(query_entry_facts((temp.path() / "none").c_str(), facts));
}

// A chain of links leads to its last target's name and identity, and a dangling one to the
// name where nothing is.
TEST(FilePlace, ALinkLeadsToItsLastTargetsNameAndIdentity) {
    capsift_test::TempDir temp;
    fs::create_directories(temp.path() / "d");
    capsift_test::write_file(temp.path() / "d" / "f", "f\n");
    fs::create_symlink("d/f", temp.path() / "first");
    fs::create_symlink("first", temp.path() / "second");
    fs::create_symlink("d/none", temp.path() / "dangling");
    LinkTarget target;
    ASSERT_TRUE(query_link_target((temp.path() / "second").c_str(), target));
    EXPECT_STREQ(target.name, "f");
    FileIdentity identity;
    ASSERT_TRUE(query_identity((temp.path() / "d" / "f").c_str(), identity));
    EXPECT_TRUE(target.exists);
    EXPECT_EQ(target.file, identity);
    ASSERT_TRUE(query_link_target((temp.path() / "dangling").c_str(), target));
    EXPECT_STREQ(target.name, "none");
    EXPECT_FALSE(target.exists);
    fs::create_symlink("loop", temp.path() / "loop");
    EXPECT_FALSE(query_link_target((temp.path() / "loop").c_str(), target));
}

}  // namespace
}  // namespace capsift
