// The string helpers and KivArray.
#include <gmock/gmock.h>

#include "kiv_array.h"
#include "kiv_strings.h"

namespace {

TEST(Strings, ResultTexts) {
    EXPECT_EQ(kivResultText(0), "Success KIV_OK");
    EXPECT_EQ(kivResultText(101), "OK KIV_STAT_AUDIO_RUNNING");
    EXPECT_EQ(kivResultText(-301), "KIV_ERR_OBJ_NOT_INITIALIZED");
    EXPECT_EQ(kivResultText(-512), "KIV_ERR_FILE_FORMATISNEWER: Format is too new");
    EXPECT_EQ(kivResultText(-9999), "Unknown Error: -9999");
    EXPECT_EQ(kivResultText(9), "Unknown Success State: 9");
}

// The buffer takes seven bytes and the terminator. The kivStrMid call leaves "ef", the first
// append makes "ef123" and "4" fits as the sixth byte. One free byte is left and "é" needs two in
// UTF-8, so the letter is dropped whole.
TEST(Strings, WhatDoesNotFitIsCutAndReported) {
    char text[8];
    EXPECT_EQ(kivStrPrintf(text, "%s", std::string("12345678").c_str()), -1);
    EXPECT_STREQ(text, "1234567");
    EXPECT_EQ(kivStrMid(text, "abcdef", 4, 99), 2);
    kivStrAppend2(text, "123", "4é");
    EXPECT_STREQ(text, "ef1234");
    // The last argument is an end position, not a length: a length of 1 from position 3 would give
    // "d".
    EXPECT_EQ(kivStrMid(text, "abcdef", 3, 1), 0);

    for (const auto& [path, name, result] : {std::tuple{"a/b/c/", "c", KIV_OK},
                                             {"a\\b", "a\\b", KIV_OK},
                                             {"", "", KIV_ERR_SOURCE_NOT_AVAILBLE},
                                             {"/12345678", "1234567", KIV_ERR_BUFFER_TOO_SMALL}}) {
        EXPECT_EQ(kivStrBaseName(text, path), result) << path;
        EXPECT_STREQ(text, name);
    }
}

TEST(Strings, CodesAndVersions) {
    // Missing characters become zero bytes at the low end.
    EXPECT_EQ(kivStrTo4CC("AB"), 0x41420000u);
    EXPECT_EQ(kivStrTo4CC("ABCDE"), "ABCD"_cc);
    EXPECT_EQ(kivStrToVersion("v2.5"), 0x02050000u);
    // Each part fills one byte. The second is held at 0xFF, and the fifth is ignored.
    EXPECT_EQ(kivStrToVersion("1.99999999999.3.4.5"), 0x01FF0304u);
    EXPECT_EQ(kivStrToVersion("1.2é3"), 0x01020000u);
}

TEST(Array, OutOfRangeGivesTheDefaultItem) {
    KivArray<int> array;
    array.setDefault(-7);
    array.add(1);
    array.insertAt(0, 0);
    // The item comes first, then the index: 99 is past the end, so 2 is appended.
    array.insertAt(2, 99);
    array.removeAt(3);
    EXPECT_THAT(std::vector(array.begin(), array.end()), testing::ElementsAre(0, 1, 2));
    EXPECT_EQ(array.getCopy(3), -7);
    EXPECT_EQ(array.getAt(-1), -7);
    EXPECT_EQ(array.getCurrent(), -7);
    array.setCurItem(2);
    EXPECT_EQ(array.getCurrent(), 2);
    for (const int expected : {2, 1, 0, -7}) EXPECT_EQ(array.pop(), expected);
}

TEST(Array, GrowsSafelyFromItsOwnItemsAndWithAStepOfZero) {
    const std::string item(40, 'x');
    KivArray<std::string> array;
    array.setBloat(0);
    array.add(item);
    // The argument comes from the array that is growing, so its value must outlast a move of the
    // storage.
    for (int i = 0; i < 20; ++i) array.add(array.getAt(i));
    EXPECT_EQ(std::ranges::count(array, item), 21);
}

}  // namespace
