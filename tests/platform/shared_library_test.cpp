#include "platform/audio_decoder.h"
#include "platform/shared_library.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <dlfcn.h>

namespace mirelo {
namespace {

using platform::TSharedLibrary;

struct TZlibApi {
    decltype(&::zlibVersion) Version = nullptr;
    decltype(&::crc32) Crc = nullptr;
};

TEST(SharedLibrary, AMissingLibraryOrFunctionGivesNoTable)
{
    EXPECT_EQ(TSharedLibrary::Open("libmirelo-not-installed.so.7", "tests"), nullptr);
    EXPECT_EQ((platform::LoadLibraryFunctions<TZlibApi>(
                  "libmirelo-not-installed.so.7", "tests", [](TSharedLibrary&, TZlibApi&) { return true; })),
        nullptr);
    const TZlibApi* partial = platform::LoadLibraryFunctions<TZlibApi>("libz.so.1", "tests",
        [](TSharedLibrary& library, TZlibApi& api) {
            return library.Find(api.Version, "zlibVersion") && library.Find(api.Crc, "mirelo_no_such_function");
        });
    EXPECT_EQ(partial, nullptr);
}

TEST(SharedLibrary, TheTableCallsTheLibrarysFunctions)
{
    const TZlibApi* api = platform::LoadLibraryFunctions<TZlibApi>("libz.so.1", "tests",
        [](TSharedLibrary& library, TZlibApi& api) {
            return library.Find(api.Version, "zlibVersion") && library.Find(api.Crc, "crc32");
        });
    ASSERT_NE(api, nullptr);
    const char text[] = "123456789";
    EXPECT_EQ(api->Crc(0, reinterpret_cast<const Bytef*>(text), 9), 0xCBF43926u);
    EXPECT_STREQ(api->Version(), zlibVersion());
}

// A table loaded on request: a failed load is tried again under the name
// set by then (empty: the usual one); once loaded, the table stays whatever
// name comes later.
TEST(SharedLibrary, ATableOnRequestTriesAgainAfterAFailureAndThenStays)
{
    platform::TLibraryTable<TZlibApi> table("libz.so.1", "tests", [](TSharedLibrary& library, TZlibApi& api) {
        return library.Find(api.Version, "zlibVersion") && library.Find(api.Crc, "crc32");
    });
    table.SetName("libmirelo-not-installed.so.7");
    EXPECT_EQ(table.Load(), nullptr);
    EXPECT_EQ(table.Load(), nullptr);
    table.SetName("");
    const TZlibApi* api = table.Load();
    ASSERT_NE(api, nullptr);
    EXPECT_STREQ(api->Version(), zlibVersion());
    table.SetName("libmirelo-not-installed.so.7");
    EXPECT_EQ(table.Load(), api);
}

// Sound decoding opens libsndfile when it is first asked for, and it stays.
TEST(SharedLibrary, SoundDecodingLoadsItsLibraryOnFirstUse)
{
    const QByteArray wav = platform::EncodeSound(std::vector<int16_t>(200, 1000), 1, 22050, platform::TSoundFileKind::Wav);
    ASSERT_FALSE(wav.isEmpty());
    EXPECT_NE(dlopen("libsndfile.so.1", RTLD_NOW | RTLD_NOLOAD), nullptr);
    std::vector<int16_t> pcm;
    EXPECT_TRUE(platform::DecodeSound(wav, pcm));
    EXPECT_EQ(pcm.size(), size_t(2 * 399)); // 200 frames at half the rate, stereo
}

} // namespace
} // namespace mirelo
