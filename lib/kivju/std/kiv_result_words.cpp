// What a failure means to the user. The codes themselves belong in the log.
#include "kiv_language.h"

namespace {

// clang-format off
constexpr KivLangText kStore{"KEYERR_Store", "The change could not be stored: the disk may be full, or the folder read-only."},
    kFactory{"KEYERR_Factory", "Factory presets cannot be changed. Save the sound under a new name instead."},
    kNotLoaded{"KEYERR_NotLoaded", "The preset did not load, so there is nothing of it to save."},
    kMissing{"KEYERR_Missing", "The file could not be found."},
    kRead{"KEYERR_Read", "The file could not be read."},
    kNotPreset{"KEYERR_NotPreset", "The file is not a preset."},
    kDamaged{"KEYERR_Damaged", "The file is damaged, or cut short."},
    kTooLarge{"KEYERR_TooLarge", "The file is too large."},
    kNewer{"KEYERR_Newer", "The file was made by a newer version of Quorvelin."},
    kUnsupported{"KEYERR_Unsupported", "Files of this kind cannot be read."},
    kSoundMemory{"KEYERR_SoundMemory", "The kit's sounds need more memory than a kit may take."},
    kUnknown{"KEYERR_Unknown", "Something went wrong."};

// Several codes share one text, since the user can do the same about them: a failed write and a
// failed database update both give kStore. KIV_ERR_DB_CANNOT_UPDATE_FACT has a text of its own,
// because there saving under a new name helps. The rows may stand in any order, but a code should
// have only one, as the search stops at the first match. A new error code without a row falls back
// to kUnknown, which is why that text has no row here.
constexpr std::pair<KivResultCode, const KivLangText*> kMeanings[] = {
    {KIV_ERR_FILE_WRITEFAIL, &kStore},          {KIV_ERR_FILE_CREATEFAIL, &kStore},
    {KIV_ERR_FILE_DELETEFAILE, &kStore},        {KIV_ERR_DB_ERROR, &kStore},
    {KIV_ERR_DB_ADD_ITEM_FAILED, &kStore},      {KIV_ERR_DB_ADD_ITEM_INVALID, &kStore},
    {KIV_ERR_DB_DELETE_ITEM_FAILED, &kStore},   {KIV_ERR_DB_UPDATE_ITEM_FAILED, &kStore},
    {KIV_ERR_DB_CANNOT_UPDATE_FACT, &kFactory}, {KIV_ERR_FILE_NOFILELOADED, &kNotLoaded},
    {KIV_ERR_FILE_NOTEXIST, &kMissing},         {KIV_ERR_FILE_ISNOTFILE, &kMissing},
    {KIV_ERR_FILE_ISNOTDIR, &kMissing},         {KIV_ERR_FILE_BADPATH, &kMissing},
    {KIV_ERR_OBJ_IS_NOT_FOUND, &kMissing},      {KIV_ERR_NOT_FOUND, &kMissing},
    {KIV_ERR_FILE_OPENFAIL, &kRead},            {KIV_ERR_FILE_READFAIL, &kRead},
    {KIV_ERR_FILE_NOTOPEN, &kRead},             {KIV_ERR_FILE_POSITIONFAIL, &kRead},
    {KIV_ERR_FILE_UNKNOWNTYPE, &kNotPreset},    {KIV_ERR_FILE_PARSINGFAILED, &kNotPreset},
    {KIV_ERR_BUFFER_OBJ_ZERO, &kNotPreset},     {KIV_ERR_FILE_CHUNKSMISSING, &kDamaged},
    {KIV_ERR_FILE_CHUNKDATABAD, &kDamaged},     {KIV_ERR_FILE_PARSEBUFOVERRUN, &kDamaged},
    {KIV_ERR_FILE_CHUNKTOOBIG, &kTooLarge},     {KIV_ERR_FILE_FORMATISNEWER, &kNewer},
    {KIV_ERR_FILE_NOTSUPPORTED, &kUnsupported}, {KIV_ERR_FILE_FORMATNOTSUPPORTED, &kUnsupported},
    {KIV_ERR_FILE_COMPNOTSUPPORTED, &kUnsupported}, {KIV_ERR_FILE_FORMATTOOOLD, &kUnsupported},
    {KIV_ERR_SAMP_NULLSAMPLEMEMORY, &kSoundMemory}, {KIV_ERR_SAMP_TOOMANYSAMPLEZONES, &kSoundMemory},
};
// clang-format on

}  // namespace

// Meant for failures only: success codes have no row either, so KIV_OK or KIV_OK_USER_CANCEL would
// also come out as "Something went wrong."
juce::String kivLangResultWords(KivResultCode code) {
    // The search compares the first member of each pair and gives a pointer into the table, or its
    // end if there is no match. The end must be ruled out before the pointer is followed.
    const auto* found = std::ranges::find(kMeanings, code, &std::pair<KivResultCode, const KivLangText*>::first);
    return kivLangTranslate(found == std::end(kMeanings) ? kUnknown : *found->second);
}
