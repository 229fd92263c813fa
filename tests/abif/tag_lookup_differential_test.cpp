// SPDX-License-Identifier: MIT
// The indexed tag lookup against the plain backward loop: over generated and real
// samples, mutated copies of them (random bytes, keys planted at byte 0, at the very
// end, cut by the end, overlapping and repeated) and buffers changed by writes after
// the lookups began, every key of every key table and the dye count key must get the
// same result and position from both. Every buffer comes from a fixed seed.
#include <gtest/gtest.h>

#include <bit>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "abif/input_buffer.h"
#include "abif/key_index.h"
#include "abif/reader_fixture.h"
#include "abif/search_keys.h"
#include "abif/tag_lookup.h"
#include "abif/tracking_machine_decoders.h"
#include "support/abif_builder.h"
#include "support/sample_generator.h"
#include "support/synthetic_traces.h"

namespace {

using namespace capsift;
using Bytes = std::vector<uint8_t>;

struct Key {
    const char* text;
    int length;
};

const std::vector<Key>& every_key() {
    static const std::vector<Key> keys = [] {
        std::vector<Key> all;
        for_each_search_key([&all](const SearchKey& key) {
            all.push_back({key.text, KEY_LENGTH});
        });
        all.push_back({dyecntpattern, DYECNT_KEY_LENGTH});
        return all;
    }();
    return keys;
}

std::string key_name(const Key& key) {
    std::string name(key.text, 4);
    for (int i = 4; i < key.length; ++i) {
        // Two appends: GCC 12 reports a false -Wrestrict on " " put before a temporary string.
        name += ' ';
        name += std::to_string(static_cast<uint8_t>(key.text[i]));
    }
    return name;
}

int16_t reference_search(int32_t count, const Key& key, int64_t& position) {
    return reference_position_reverse_order(count, key.text, key.length, position);
}

// The first key whose answer differs from the reference loop's, described; empty
// when every key agrees.
std::string first_disagreement(int32_t count) {
    for (const Key& key : every_key()) {
        int64_t fast = -7;
        int64_t plain = -7;
        int16_t fast_result = get_position_reverse_order(count, key.text, key.length, fast);
        int16_t plain_result = reference_search(count, key, plain);
        if (fast_result != plain_result || fast != plain) {
            return key_name(key) + ": indexed " + std::to_string(fast_result) + " at " +
                   std::to_string(fast) + ", plain " + std::to_string(plain_result) + " at " +
                   std::to_string(plain);
        }
    }
    return "";
}

Bytes sample(int dyes, int scans, uint64_t seed) {
    return support::generate_sample({.dye_count = dyes, .scan_count = scans, .seed = seed});
}

size_t random_below(support::Rng& rng, size_t bound) {
    return static_cast<size_t>(support::next_random(rng) % bound);
}

const Key& random_key(support::Rng& rng) {
    return every_key()[random_below(rng, every_key().size())];
}

// The key bytes at `at`, as far as the buffer reaches.
void plant(Bytes& bytes, size_t at, const Key& key) {
    for (int i = 0; i < key.length && at + i < bytes.size(); ++i) {
        bytes[at + i] = static_cast<uint8_t>(key.text[i]);
    }
}

void flip_bytes(Bytes& bytes, support::Rng& rng) {
    for (int n = support::random_between(rng, 1, 60); n > 0; --n) {
        bytes[random_below(rng, bytes.size())] = static_cast<uint8_t>(support::next_random(rng));
    }
}

// Keys a few bytes apart, each cutting into the one before.
void plant_overlapping(Bytes& bytes, support::Rng& rng) {
    size_t at = random_below(rng, bytes.size());
    for (int n = 0; n < 6; ++n) {
        plant(bytes, at, random_key(rng));
        at += random_below(rng, KEY_LENGTH) + 1;
    }
}

void plant_repeated(Bytes& bytes, support::Rng& rng) {
    const Key& key = random_key(rng);
    for (int n = 0; n < 20; ++n) {
        plant(bytes, random_below(rng, bytes.size()), n % 2 == 0 ? key : random_key(rng));
    }
}

std::vector<Bytes> real_samples() {
    std::vector<Bytes> files;
    std::error_code error;
    for (const auto& item :
         std::filesystem::recursive_directory_iterator(CAPSIFT_REAL_SAMPLES, error)) {
        std::string extension = item.path().extension().string();
        if (item.is_regular_file() && (extension == ".fsa" || extension == ".ab1")) {
            std::string text = capsift_test::read_file(item.path());
            files.emplace_back(text.begin(), text.end());
        }
    }
    return files;
}

TEST(IndexedLookup, AgreesWithThePlainLoopOnWholeAndCutSamples) {
    std::vector<Bytes> files = real_samples();
    files.push_back(sample(5, 150, 1));
    files.push_back(sample(4, 3000, 2));
    files.push_back(sample(5, 14999, 3));
    for (const Bytes& file : files) {
        int32_t count = reader_test::load_bytes(file);
        SCOPED_TRACE(count);
        for (const Key& key : every_key()) {
            int64_t start = 0;
            EXPECT_TRUE(indexed_highest_match(count, key.text, key.length, start)) << key_name(key);
        }
        for (int32_t cut : {0, 1, 7, count / 2, count - 1}) {
            EXPECT_EQ(first_disagreement(count - cut), "") << "count cut by " << cut;
        }
    }
}

// A few entries, so that every key can be tried at every edge.
Bytes small_image() {
    support::Image image;
    image.entries.push_back(support::short_value("Dye#", 1, 5));
    image.entries.push_back(support::short_array("DATA", 1, {0, 100, -1}));
    image.entries.push_back(support::p_string("MCHN", 1, "3100-1465-027"));
    return support::build(image);
}

// Each key at bytes 0 and 1, at the very end, cut by the end, at two places eight
// bytes apart amid bytes that are not zero, and twice back to back at the end, in
// files of eight lengths, so that the sweep meets them at every place of its
// eight-byte steps and of its tests of sixteen starts at once.
TEST(IndexedLookup, AgreesWithThePlainLoopForEveryKeyAtTheEdges) {
    constexpr size_t NOT_ZERO = 160;  // 0xFF bytes after the image
    for (size_t padding = 0; padding < 8; ++padding) {
        Bytes base = small_image();
        base.resize(base.size() + NOT_ZERO + padding, 0xFF);
        for (const Key& key : every_key()) {
            const size_t length = static_cast<size_t>(key.length);
            const size_t end = base.size();
            for (size_t at : {size_t{0}, size_t{1}, end - NOT_ZERO / 2, end - NOT_ZERO / 2 - 8,
                              end - length, end - length + 1, end - 1}) {
                Bytes bytes = base;
                plant(bytes, at, key);
                EXPECT_EQ(first_disagreement(reader_test::load_bytes(bytes)), "")
                    << key_name(key) << " at " << at;
            }
            Bytes twice = base;
            plant(twice, end - 2 * length, key);
            plant(twice, end - length, key);
            EXPECT_EQ(first_disagreement(reader_test::load_bytes(twice)), "")
                << key_name(key) << " twice at the end";
        }
    }
}

TEST(IndexedLookup, AgreesWithThePlainLoopOnMutatedSamples) {
    using Mutation = void (*)(Bytes&, support::Rng&);
    const Mutation mutations[] = {flip_bytes, plant_overlapping, plant_repeated};
    constexpr size_t kinds = std::size(mutations);
    const Bytes bases[] = {sample(5, 150, 11), sample(4, 1000, 12)};
    support::Rng rng{20240607};
    for (int round = 0; round < 60; ++round) {
        Bytes bytes = bases[round % 2];
        mutations[random_below(rng, kinds)](bytes, rng);
        mutations[round % kinds](bytes, rng);
        int32_t count = reader_test::load_bytes(bytes);
        EXPECT_EQ(first_disagreement(count), "") << "round " << round;
    }
}

// The dye count key asked first, as the read sequence asks it, and planted low in a
// 4-dye sample too, whose missing fifth-dye keys make the sweep pass over the planted
// ones; each round then breaks the key's highest start by a write, so that the next
// lower one must be found.
TEST(IndexedLookup, AgreesWithThePlainLoopWhenTheDyeCountKeyIsAskedFirst) {
    const Key& dye = every_key().back();
    Bytes bytes = sample(4, 400, 31);
    plant(bytes, bytes.size() / 4, dye);
    plant(bytes, bytes.size() / 2 + 3, dye);
    int32_t count = reader_test::load_bytes(bytes);
    for (int round = 0; round < 4; ++round) {
        int64_t fast = -7;
        int64_t plain = -7;
        EXPECT_EQ(get_position_reverse_order(count, dye.text, dye.length, fast),
                  reference_search(count, dye, plain));
        EXPECT_EQ(fast, plain) << "round " << round;
        EXPECT_EQ(first_disagreement(count), "") << "round " << round;
        if (plain >= 0) {
            set_input_byte(plain, count, static_cast<uint8_t>(buf[plain] ^ 0x5A));
        }
    }
}

// Breaks the answer of a key, makes a new occurrence somewhere or changes a random
// byte, all through the buffer's own write.
void write_into_loaded_bytes(int32_t count, support::Rng& rng) {
    const Key& key = random_key(rng);
    int64_t found = 0;
    switch (random_below(rng, 3)) {
        case 0:
            if (reference_search(count, key, found) == 0) {
                int64_t at = found + static_cast<int64_t>(random_below(rng, key.length));
                set_input_byte(at, count, static_cast<uint8_t>(buf[at] ^ 0x5A));
            }
            break;
        case 1: {
            // Backwards, every byte is a changed range of its own.
            int64_t at = static_cast<int64_t>(random_below(rng, static_cast<size_t>(count)));
            bool backwards = random_below(rng, 2) == 0;
            for (int n = 0; n < key.length; ++n) {
                int i = backwards ? key.length - 1 - n : n;
                set_input_byte(at + i, count, static_cast<uint8_t>(key.text[i]));
            }
            break;
        }
        default:
            set_input_byte(static_cast<int64_t>(random_below(rng, static_cast<size_t>(count))),
                           count, static_cast<uint8_t>(support::next_random(rng)));
    }
}

TEST(IndexedLookup, AgreesWithThePlainLoopAfterWritesIntoTheLoadedBytes) {
    support::Rng rng{19990412};
    for (uint64_t seed : {21, 22, 23}) {
        int32_t count = reader_test::load_bytes(sample(5, 400, seed));
        ASSERT_EQ(first_disagreement(count), "");
        for (int round = 0; round < 40; ++round) {
            for (int n = support::random_between(rng, 1, 3); n > 0; --n) {
                write_into_loaded_bytes(count, rng);
            }
            EXPECT_EQ(first_disagreement(count), "") << "seed " << seed << ", round " << round;
        }
    }
}

// A sample whose MCHN text lies at the very end of the file, where its normalisation
// makes or breaks the highest occurrence of a key that later searches ask for.
struct NormalisedCase {
    const char* what;
    std::string text;
    SearchKey key;
    bool at_text_after;  // the key is found at the text after the write, not before
};

TEST(IndexedLookup, SeesTheMachineTextNormalisationLikeThePlainLoop) {
    const NormalisedCase cases[] = {
        {"key made", std::string("DAT\xAA\x80\x80\x80\x05x", 9), datamachopcondpattern[0], true},
        {"key broken", std::string("DATA\0\0\0\xCDx", 9), dataanalpattern[4], false},
    };
    for (const NormalisedCase& c : cases) {
        SCOPED_TRACE(c.what);
        support::Image image = support::sample_image({});
        support::Entry* machine = support::find_entry(image, "MCHN", 1);
        machine->count_field = c.text.size();
        machine->size_field = c.text.size();
        int64_t text_at = static_cast<int64_t>(support::build(image).size());
        machine->offset_field = text_at;
        image.trailer.assign(c.text.begin(), c.text.end());
        int32_t count = reader_test::load_image(image);
        int64_t found = 0;
        ASSERT_EQ(get_position_reverse_order(count, c.key.text, KEY_LENGTH, found), 0);
        EXPECT_EQ(found == text_at, !c.at_text_after);
        reader_test::LogCapture log;
        MatchSpec machspec{};
        get_ABI_MachSpec<std::endian::little>(count, machspec);
        EXPECT_EQ(first_disagreement(count), "");
        ASSERT_EQ(get_position_reverse_order(count, c.key.text, KEY_LENGTH, found), 0);
        EXPECT_EQ(found == text_at, c.at_text_after);
    }
}

}  // namespace
