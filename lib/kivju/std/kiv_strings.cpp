/*
 * Turns result codes into text for people to read, and does bounded string work in buffers that
 * the caller owns. The buffer functions take a span, so the size travels with the pointer and long
 * text is cut rather than written past the end. Formatting goes through kivStrVPrintf, whose -1
 * tells callers that the text did not fit; appending, cutting out and base names go through
 * kivStrCopy. The last two functions pack short text into 32-bit numbers, first character or
 * number in the highest byte.
 */
#include "kiv_strings.h"

#include <cstdio>

namespace {

struct ResultName {
    KivResultCode code;
    const char* text;
};

// clang-format off
#define NAMED(code) {code, #code}
// NAMED takes the text from the code's spelling, so renaming a code also changes what is printed.
// Rows written out in full add an explanation or, for KIV_ERR_OBJ_NOT_INITIALIZED2, print the same
// name as its sibling. A code without a row still gets a text, but only with its number.
constexpr ResultName kResultNames[] = {
    NAMED(KIV_OK),
    NAMED(KIV_STAT_HANDLED),
    NAMED(KIV_OK_EXTENDED),
    NAMED(KIV_OK_USER_CANCEL),
    NAMED(KIV_OK_NO_FURTHER_ACTION),
    NAMED(KIV_OK_ALREADY_OPEN),
    NAMED(KIV_OK_ALREADY_CLOSED),
    NAMED(KIV_OK_NO_CHANGE),
    NAMED(KIV_OK_IGNORE_EVENT),
    NAMED(KIV_OK_ANSWER_TO_QUESTION),
    NAMED(KIV_STAT_AUDIO_IDLE),
    NAMED(KIV_STAT_AUDIO_RUNNING),
    {KIV_ERR_FAILED, "KIV_ERR_FAILED - general error"},
    NAMED(KIV_ERR_NOT_IMPLEMENTED),
    NAMED(KIV_ERR_NOT_ALLOWED),
    NAMED(KIV_ERR_NOT_FOUND),
    NAMED(KIV_ERR_CANNOT_CREATE),
    NAMED(KIV_ERR_INVALID_PARAM),
    NAMED(KIV_ERR_NO_HANDLER),
    NAMED(KIV_ERR_VALUE_OUTOFRANGE),
    NAMED(KIV_ERR_VALUE_TOO_SMALL),
    NAMED(KIV_ERR_VALUE_TOO_BIG),
    NAMED(KIV_ERR_BUFFER_TOO_SMALL),
    NAMED(KIV_ERR_BUFFER_FAILALLOC),
    NAMED(KIV_ERR_BUFFER_NOT_AVAILBLE),
    NAMED(KIV_ERR_BUFFER_OBJ_ZERO),
    NAMED(KIV_ERR_BUFFER_NOT_RELEASED),
    NAMED(KIV_ERR_BUFFER_ALREADY_RELEASED),
    NAMED(KIV_ERR_SOURCE_NOT_AVAILBLE),
    NAMED(KIV_ERR_SOURCE_NOT_ANSWER),
    NAMED(KIV_ERR_PARAM_NOT_WRITEABLE),
    NAMED(KIV_ERR_LIB_NOT_INITIALIZED),
    NAMED(KIV_ERR_LIB_ALREADY_INITIALIZED),
    NAMED(KIV_ERR_LIB_BAD_HOST_DATA),
    NAMED(KIV_ERR_INST_NOT_INITIALIZED),
    NAMED(KIV_ERR_NOMORE_INSTANCES),
    NAMED(KIV_ERR_INVALID_INSTANCE),
    NAMED(KIV_ERR_INST_ALREADY_INITIALIZED),
    NAMED(KIV_ERR_OBJ_NOT_INITIALIZED),
    {KIV_ERR_OBJ_NOT_INITIALIZED2, "KIV_ERR_OBJ_NOT_INITIALIZED"},
    NAMED(KIV_ERR_OBJ_IS_NOT_FOUND),
    NAMED(KIV_ERR_OBJ_IS_CLOSED),
    NAMED(KIV_ERR_OBJ_IS_OFFLINE),
    NAMED(KIV_ERR_STREAM_ENDED),
    NAMED(KIV_ERR_FILE_OPENFAIL),
    NAMED(KIV_ERR_FILE_CREATEFAIL),
    NAMED(KIV_ERR_FILE_READFAIL),
    NAMED(KIV_ERR_FILE_WRITEFAIL),
    NAMED(KIV_ERR_FILE_NOTEXIST),
    NAMED(KIV_ERR_FILE_ISNOTDIR),
    NAMED(KIV_ERR_FILE_ISNOTFILE),
    NAMED(KIV_ERR_FILE_UNKNOWNTYPE),
    NAMED(KIV_ERR_FILE_POSITIONFAIL),
    NAMED(KIV_ERR_FILE_NOTSUPPORTED),
    NAMED(KIV_ERR_FILE_FORMATNOTSUPPORTED),
    NAMED(KIV_ERR_FILE_PARSINGFAILED),
    {KIV_ERR_FILE_FORMATISNEWER, "KIV_ERR_FILE_FORMATISNEWER: Format is too new"},
    NAMED(KIV_ERR_FILE_CHUNKSMISSING),
    NAMED(KIV_ERR_FILE_CHUNKDATABAD),
    NAMED(KIV_ERR_FILE_NOFILELOADED),
    NAMED(KIV_ERR_FILE_CHUNKTOOBIG),
    NAMED(KIV_ERR_FILE_PARSEBUFOVERRUN),
    {KIV_ERR_FILE_COMPNOTSUPPORTED, "KIV_ERR_FILE_COMPNOTSUPPORTED: Compression Format Not Supported"},
    {KIV_ERR_FILE_FORMATTOOOLD, "KIV_ERR_FILE_FORMATTOOOLD: Format is too old"},
    NAMED(KIV_ERR_FILE_BADPATH),
    NAMED(KIV_ERR_FILE_NOTOPEN),
    NAMED(KIV_ERR_FILE_DELETEFAILE),
    NAMED(KIV_ERR_FILE_NOS_NOTIMPLEMENTED),
    NAMED(KIV_ERR_AUDIO_GENERAL),
    NAMED(KIV_ERR_AUDIO_FAILCREATE),
    {KIV_ERR_AUDIO_CONVNOTAVAILABLE, "KIV_ERR_AUDIO_CONVNOTAVAILABLE: No Audio Converter Available"},
    NAMED(KIV_ERR_AUDIO_NOPROCESS),
    NAMED(KIV_ERR_MIDI_GENERAL),
    NAMED(KIV_ERR_MIDI_DEV_NOT_ACTIVE),
    NAMED(KIV_ERR_MIDI_DEV_ALREADY_ACTIVE),
    NAMED(KIV_ERR_SAMP_NOBANKSAMPLEZONES),
    NAMED(KIV_ERR_SAMP_TOOMANYSAMPLEZONES),
    NAMED(KIV_ERR_SAMP_NULLSAMPLEMEMORY),
    {KIV_ERR_SAMP_CANNOT_ABSPATHS, "KIV_ERR_SAMP_CANNOT_ABSPATHS: Absolute Paths not supported"},
    {KIV_ERR_SAMP_CANNOT_REFILLPATHS, "KIV_ERR_SAMP_CANNOT_REFILLPATHS: DB/Refill Paths not supported"},
    NAMED(KIV_ERR_PLUGIN_NOTOPEN),
    NAMED(KIV_ERR_PLUGIN_ENTRYNOTFOUND),
    NAMED(KIV_ERR_PLUGIN_ENTRYISNULL),
    NAMED(KIV_ERR_PLUGIN_CALLERROR),
    NAMED(KIV_ERR_UIOBJ_VIEWNOTINITIALIZED),
    NAMED(KIV_ERR_DB_ERROR),
    NAMED(KIV_ERR_DB_ADD_ITEM_FAILED),
    NAMED(KIV_ERR_DB_ADD_ITEM_INVALID),
    NAMED(KIV_ERR_DB_DELETE_ITEM_FAILED),
    NAMED(KIV_ERR_DB_UPDATE_ITEM_FAILED),
    NAMED(KIV_ERR_DB_CANNOT_UPDATE_FACT),
};
#undef NAMED
// clang-format on

}  // namespace

std::string kivResultText(KivResultCode code) {
    const auto* row = std::ranges::find(kResultNames, code, &ResultName::code);
    if (row == std::end(kResultNames))
        return (code < 0 ? "Unknown Error: " : "Unknown Success State: ") + std::to_string(code);
    // Errors carry no prefix, as their names already say ERR. Among the rest, codes from
    // KIV_STAT_AUDIO_IDLE upwards are states and read "OK ", lower ones "Success ".
    return std::string(code < 0 ? "" : code >= KIV_STAT_AUDIO_IDLE ? "OK " : "Success ") + row->text;
}

// Returns the length without the terminator, or -1 if the text was cut or could not be formatted.
// Cut text stays in the buffer, terminated: with four bytes, "abc" returns 3, while "abcd" returns
// -1 and leaves "abc". The call uses up `args`, so the caller must not read from it again.
int kivStrVPrintf(std::span<char> buffer, const char* format, va_list args) {
    if (buffer.empty()) return -1;
    const int length = std::vsnprintf(buffer.data(), buffer.size(), format, args);
    if (length < 0) buffer[0] = '\0';
    return length >= 0 && size_t(length) < buffer.size() ? length : -1;
}

int kivStrPrintf(std::span<char> buffer, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int length = kivStrVPrintf(buffer, format, args);
    va_end(args);
    return length;
}

// Needs five bytes, four characters and the terminator, to return 4.
int kivStr4CCToText(std::span<char> buffer, FourCC code) {
    const auto text = fourCCText(code);
    return kivStrPrintf(buffer, "%c%c%c%c", text[0], text[1], text[2], text[3]);
}

void kivStrAppend(std::span<char> buffer, std::string_view text) {
    // The copy starts on the old terminator, so the buffer must already hold a terminated string.
    // With "abc" in eight bytes, five are left for the new text and its terminator.
    kivStrCopy({std::ranges::find(buffer, '\0'), buffer.end()}, text);
}

void kivStrAppend2(std::span<char> buffer, std::string_view first, std::string_view second) {
    kivStrAppend(buffer, first);
    kivStrAppend(buffer, second);
}

int kivStrMid(std::span<char> buffer, std::string_view text, int first, int end) {
    // substr throws if it starts beyond the text, hence the clamp. From "preset", 1 and 3 give
    // "re"; an `end` before `first` gives nothing, and one past the text stops at its last
    // character.
    first = std::clamp(first, 0, int(text.size()));
    kivStrCopy(buffer, text.substr(size_t(first), size_t(std::max(end, first) - first)));
    return kivStrLenMax(buffer.data(), int(buffer.size()));
}

KivResultCode kivStrBaseName(std::span<char> buffer, const char* path) {
    if (!path) return KIV_ERR_INVALID_PARAM;
    std::string_view name(path);
    // One trailing slash is dropped, so "/kits/drums/" gives "drums". A name as long as the buffer
    // counts as too small, because the terminator needs a byte as well.
    if (name.ends_with('/')) name.remove_suffix(1);
    if (const auto slash = name.rfind('/'); slash != name.npos) name.remove_prefix(slash + 1);
    kivStrCopy(buffer, name);
    if (*path == '\0') return KIV_ERR_SOURCE_NOT_AVAILBLE;
    return name.size() < buffer.size() ? KIV_OK : KIV_ERR_BUFFER_TOO_SMALL;
}

FourCC kivStrTo4CC(std::string_view text) {
    FourCC code = 0;
    // Short text is filled up with zero bytes: "ab" gives 0x61620000. The cast keeps characters
    // above 0x7F from spreading their sign bit over the others.
    for (size_t i = 0; i < 4; ++i) code = code << 8 | (i < text.size() ? uint8_t(text[i]) : 0);
    return code;
}

uint32_t kivStrToVersion(std::string_view text) {
    uint32_t numbers[4] = {};
    size_t index = 0;
    for (const char c : text) {
        // Reading stops at the first non-ASCII byte or at the fourth dot. Other characters are
        // passed over without ending a number, so "1.2b3" reads as 1 and 23, giving 0x01170000.
        if (uint8_t(c) >= 0x80 || (c == '.' && ++index == std::size(numbers))) break;
        // Capping at 255 after each digit keeps every number within its byte and the
        // multiplication from overflowing, however many digits follow.
        if (c >= '0' && c <= '9') numbers[index] = std::min(numbers[index] * 10 + uint32_t(c - '0'), 255u);
    }
    return numbers[0] << 24 | numbers[1] << 16 | numbers[2] << 8 | numbers[3];
}
