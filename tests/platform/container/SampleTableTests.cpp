/*
 * Holds a compact table of samples to a plain list of the same samples, which serves as the truth.
 * Each case fills both through the same calls, and then look-ups by index and by time, iteration
 * and totals are compared. This is done on the table as grown, again after it is shrunk, and on
 * one built from the list in one go. A second test bounds the memory that the table takes for
 * regular and irregular samples.
 */
#include <lumavex/platform/container/SampleTable.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace lumavex::test {
namespace {

/// A table and the plain list that it must agree with, grown side by side.
struct Both {
    SampleTable table;
    std::vector<Sample> list;
    std::uint64_t nextOffset = 0;
    std::int64_t nextTime = 0;

    // Samples follow each other without a gap in bytes or time. A case that wants a gap between
    // chunks moves the next offset itself.
    void add(std::uint32_t size, std::uint32_t duration, std::int32_t presentationOffset = 0, bool isSync = true,
        std::uint16_t format = 0)
    {
        Sample sample {nextOffset, nextTime, presentationOffset, duration, size, format, isSync};
        nextOffset += size;
        nextTime += duration;
        table.append(sample);
        list.push_back(sample);
    }
    /// As a fragment that starts later does to the sample before it.
    void lastLasts(std::uint32_t duration)
    {
        // The next sample must start where the changed one now ends: if the last starts at 10 and
        // is made to last 7, the next is decoded at 17, whatever its duration was before.
        nextTime = list.back().decodeTime + duration;
        table.setLastDuration(duration);
        list.back().duration = duration;
    }

    void expectAgreement() const
    {
        ASSERT_EQ(table.size(), list.size());
        for (std::size_t i = 0; i < list.size(); ++i)
            ASSERT_EQ(table[i], list[i]) << "sample " << i;
        EXPECT_TRUE(std::ranges::equal(table, list));
        // Hints left by one look-up must not mislead the next, wherever it goes.
        SampleTable::Hints hints;
        // The seed is fixed, so the jumps are the same in every run.
        std::mt19937 jumps(3);
        for (int jump = 0; jump < 2000; ++jump) {
            std::size_t i = jumps() % list.size();
            ASSERT_EQ(table.at(i, hints), list[i]) << "sample " << i;
            // A step back by one is the move most likely to trip hints that expect to go forwards.
            if (i > 0) {
                ASSERT_EQ(table.at(i - 1, hints), list[i - 1]) << "sample " << i - 1;
            }
        }

        // These lie before the first sample, at the end of the last and far beyond it, where the
        // answers are 0 and the size of the table.
        std::vector<std::int64_t> times {list.front().decodeTime - 1, nextTime, nextTime + 1000};
        for (const Sample& sample : list)
            times.insert(times.end(), {sample.decodeTime - 1, sample.decodeTime, sample.decodeTime + 1});
        for (std::int64_t time : times) {
            // The list is ordered by decode time, so this finds the first sample that is decoded
            // later. Where several samples share a time, it passes over all of them.
            auto after = std::ranges::partition_point(list, [&](const Sample& s) { return s.decodeTime <= time; });
            ASSERT_EQ(table.firstDecodedAfter(time), std::size_t(after - list.begin())) << "time " << time;
        }

        std::int64_t end = 0;
        // Starting from zero means that a table whose offsets are all positive must report 0, not
        // its smallest offset.
        std::int32_t least = 0;
        std::uint64_t bytes = 0;
        for (const Sample& sample : list) {
            end = std::max(end, sample.presentationEnd());
            least = std::min(least, sample.presentationOffset);
            bytes += sample.size;
        }
        EXPECT_EQ(table.presentationEnd(), end);
        EXPECT_EQ(table.leastPresentationOffset(), least);
        EXPECT_EQ(table.byteCount(), bytes);
    }
};

/// Frames of varying sizes in the order I P B B, with a sync sample every `syncInterval`, and `gap` bytes
/// after each, as where each chunk holds one picture and the sound lies between.
void addPictures(Both& both, std::size_t count, std::size_t syncInterval, std::mt19937& random, std::uint64_t gap = 0)
{
    // Decoded at 0, 1001, 2002 and 3003, the four are shown at 1001, 4004, 2002 and 3003, and the
    // next group goes on at 5005. Every time is thus used once, though the order differs.
    constexpr std::int32_t reordering[] = {1001, 3003, 0, 0};
    std::uniform_int_distribution<std::uint32_t> sizes(100, 60000);
    for (std::size_t i = 0; i < count; ++i) {
        both.add(sizes(random), 1001, reordering[i % 4], i % syncInterval == 0);
        both.nextOffset += gap;
    }
}

TEST(SampleTable, GivesBackEverySampleAndFindsEveryTime)
{
    // The cases draw from one generator in turn, so adding or moving a case changes the sizes that
    // later ones get.
    std::mt19937 random(7);
    struct Case {
        const char* name;
        std::function<void(Both&)> fill;
    };
    const Case cases[] = {
        {"like samples",
            [](Both& both) {
                for (int i = 0; i < 5000; ++i)
                    both.add(4, 1024);
            }},
        {"runs that change now and then, with gaps and two descriptions",
            [](Both& both) {
                // Duration changes at sample 100, size at 150 and description at 200, while a
                // megabyte is skipped after every fifty, so the runs of the different fields don't
                // end together.
                for (int i = 0; i < 300; ++i) {
                    both.add(i < 150 ? 2 : 3, i < 100 ? 10 : 20, 0, true, i < 200 ? 0 : 1);
                    if (i % 50 == 49)
                        both.nextOffset += 1 << 20;
                }
                // The end of a run is altered and the run is then taken up again, so the odd
                // sample has to be split off from those before it.
                both.lastLasts(7);
                both.add(2, 10);
            }},
        {"pictures whose every field changes",
            [&](Both& both) {
                addPictures(both, 4000, 12, random);
                both.nextOffset += 12345;
                addPictures(both, 100, 12, random);
            }},
        {"one picture to a chunk, with the sound between",
            [&](Both& both) { addPictures(both, 3000, 30, random, 417); }},
        {"one picture to a chunk, chunks gigabytes apart",
            [&](Both& both) {
                addPictures(both, 600, 30, random, 1000);
                // Two such gaps already add up to 6 GB, more than 32 bits can count, and the near
                // chunks before and after make the table change from small distances to large and
                // back.
                addPictures(both, 600, 30, random, 3ull << 30);
                addPictures(both, 300, 30, random, 1000);
            }},
        {"fragments that each start later than the last ends",
            [&](Both& both) {
                for (int fragment = 0; fragment < 400; ++fragment) {
                    addPictures(both, 5, 5, random);
                    // Each fragment ends with a sample of a longer duration than the one before,
                    // so the start of the next can't be worked out from a constant frame length.
                    both.lastLasts(1001 + fragment);
                }
            }},
        {"durations that change with every sample, in fragments",
            [](Both& both) {
                for (std::uint32_t i = 0; i < 3000; ++i) {
                    both.add(100, 1000 + i % 7, 0, i % 5 == 0);
                    if (i % 5 == 4)
                        both.lastLasts(900 + i % 11);
                }
            }},
        {"times that stand still, and a sample of no duration",
            [](Both& both) {
                // Samples of no duration share their decode time with the next, so a search by
                // time has to pass several at once.
                both.add(10, 0);
                for (int i = 0; i < 100; ++i)
                    both.add(10, i % 3 == 0 ? 0 : 5);
            }},
        {"samples that run past 4 GB from one offset",
            [&](Both& both) {
                addPictures(both, 1200, 12, random);
                // Six samples of 3 GB without a gap reach 18 GB from where they start, so an
                // offset relative to the first doesn't fit in 32 bits.
                for (int i = 0; i < 6; ++i)
                    both.add(0xC0000000, 1001, 0);
                addPictures(both, 200, 12, random);
                for (int i = 0; i < 6; ++i)
                    both.add(0xC0000000, 1001, 0);
            }},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        Both both;
        test.fill(both);
        both.expectAgreement();
        // Shrinking may rearrange what the table stores, so everything is compared once more.
        both.table.shrinkToFit();
        both.expectAgreement();
        // A table built from the finished list has to agree as well as one that grew sample by
        // sample and had durations changed on the way.
        Both copied {SampleTable(both.list), both.list, both.nextOffset, both.nextTime};
        copied.expectAgreement();
    }
}

TEST(SampleTable, CostsFollowTheTablesNotTheSampleCount)
{
    Both regular;
    // A million like samples come down to a single run in each field, so the bound is the same as
    // it would be for a few.
    for (int i = 0; i < 1 << 20; ++i)
        regular.add(1, 1);
    regular.table.shrinkToFit();
    EXPECT_LT(regular.table.memoryUsed(), 1024u);

    // Sizes and presentation offsets that change with every picture cost four bytes each; the rest next to nothing.
    std::mt19937 random(11);
    Both pictures;
    addPictures(pictures, 1 << 16, 30, random);
    pictures.table.shrinkToFit();
    // Ten bytes for each of the 65536 pictures: eight for size and presentation offset, and two to
    // spare for sync samples and the rest.
    EXPECT_LT(pictures.table.memoryUsed(), 10u << 16);

    // Where each chunk holds one picture, its offset costs four bytes more.
    Both interleaved;
    addPictures(interleaved, 1 << 16, 30, random, 417);
    interleaved.table.shrinkToFit();
    // Fourteen is the ten from above and the four for the chunk's offset.
    EXPECT_LT(interleaved.table.memoryUsed(), 14u << 16);
}

} // namespace
} // namespace lumavex::test
