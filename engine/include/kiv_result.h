// Result codes: zero and above are successes, negative values are errors grouped by hundreds.
#pragma once

using KivResultCode = int;

// clang-format off
inline constexpr KivResultCode KIV_OK                            = 0;
// The successes other than KIV_OK are not zero, so success is `code >= 0`; a test for `== KIV_OK`
// would take these for failures.
inline constexpr KivResultCode KIV_STAT_HANDLED                  = 1;
inline constexpr KivResultCode KIV_OK_EXTENDED                   = 2;
inline constexpr KivResultCode KIV_OK_USER_CANCEL                = 3;
inline constexpr KivResultCode KIV_OK_NO_FURTHER_ACTION          = 4;
inline constexpr KivResultCode KIV_OK_ALREADY_OPEN               = 5;
inline constexpr KivResultCode KIV_OK_ALREADY_CLOSED             = 6;
inline constexpr KivResultCode KIV_OK_NO_CHANGE                  = 7;
inline constexpr KivResultCode KIV_OK_IGNORE_EVENT               = 8;
// Far from its neighbours but still a success by its sign.
inline constexpr KivResultCode KIV_OK_ANSWER_TO_QUESTION         = 42;

// The two states share the success range, so one int can carry a state or an error. Both are
// nonzero: compare with the constant, as a truth test cannot tell idle from running.
inline constexpr KivResultCode KIV_STAT_AUDIO_IDLE               = 100;
inline constexpr KivResultCode KIV_STAT_AUDIO_RUNNING            = 101;

// The errors above -100 belong to no subsystem. They are split by tens instead: -11 and on, -21
// for values, -31 for buffers, -41 for sources, -51 for parameters.
inline constexpr KivResultCode KIV_ERR_FAILED                    = -1;
inline constexpr KivResultCode KIV_ERR_NOT_IMPLEMENTED           = -2;
inline constexpr KivResultCode KIV_ERR_NOT_ALLOWED               = -3;
// Objects and files have codes of their own for this, -302 and -504, which a comparison with -4
// does not catch.
inline constexpr KivResultCode KIV_ERR_NOT_FOUND                 = -4;
inline constexpr KivResultCode KIV_ERR_CANNOT_CREATE             = -11;
inline constexpr KivResultCode KIV_ERR_INVALID_PARAM             = -12;
inline constexpr KivResultCode KIV_ERR_NO_HANDLER                = -13;
// Names no side; the next two tell whether the value was below or above the range.
inline constexpr KivResultCode KIV_ERR_VALUE_OUTOFRANGE          = -21;
inline constexpr KivResultCode KIV_ERR_VALUE_TOO_SMALL           = -22;
inline constexpr KivResultCode KIV_ERR_VALUE_TOO_BIG             = -23;
inline constexpr KivResultCode KIV_ERR_BUFFER_TOO_SMALL          = -31;
inline constexpr KivResultCode KIV_ERR_BUFFER_FAILALLOC          = -32;
inline constexpr KivResultCode KIV_ERR_BUFFER_NOT_AVAILBLE       = -33;
inline constexpr KivResultCode KIV_ERR_BUFFER_OBJ_ZERO           = -34;
// The opposite of the next code: here a release is still due, there it has already happened.
inline constexpr KivResultCode KIV_ERR_BUFFER_NOT_RELEASED       = -35;
inline constexpr KivResultCode KIV_ERR_BUFFER_ALREADY_RELEASED   = -36;
inline constexpr KivResultCode KIV_ERR_SOURCE_NOT_AVAILBLE       = -41;
inline constexpr KivResultCode KIV_ERR_SOURCE_NOT_ANSWER         = -42;
inline constexpr KivResultCode KIV_ERR_PARAM_NOT_WRITEABLE       = -51;

// From here on `code / 100` gives the group, since C++ division truncates toward zero: -504 and
// -599 both give -5, -600 gives -6. The general errors all give 0, as do the successes below 100.
inline constexpr KivResultCode KIV_ERR_LIB_NOT_INITIALIZED       = -100;
inline constexpr KivResultCode KIV_ERR_LIB_ALREADY_INITIALIZED   = -101;
inline constexpr KivResultCode KIV_ERR_LIB_BAD_HOST_DATA         = -102;

inline constexpr KivResultCode KIV_ERR_INST_NOT_INITIALIZED      = -200;
inline constexpr KivResultCode KIV_ERR_NOMORE_INSTANCES          = -201;
inline constexpr KivResultCode KIV_ERR_INVALID_INSTANCE          = -202;
// Not next to its counterpart -200, unlike the library pair -100 and -101.
inline constexpr KivResultCode KIV_ERR_INST_ALREADY_INITIALIZED  = -203;

inline constexpr KivResultCode KIV_ERR_OBJ_NOT_INITIALIZED       = -300;
// A separate value with the same wording as -300, so a check for one does not match the other.
inline constexpr KivResultCode KIV_ERR_OBJ_NOT_INITIALIZED2      = -301;
inline constexpr KivResultCode KIV_ERR_OBJ_IS_NOT_FOUND          = -302;
inline constexpr KivResultCode KIV_ERR_OBJ_IS_CLOSED             = -303;
inline constexpr KivResultCode KIV_ERR_OBJ_IS_OFFLINE            = -304;

// The end of a stream is negative too. A loop that stops on any error has to compare with this
// code to tell a normal end from a failure.
inline constexpr KivResultCode KIV_ERR_STREAM_ENDED              = -400;

// The hundred itself is a code in this group, so a range test must include it: `code <= -500 &&
// code > -600`.
inline constexpr KivResultCode KIV_ERR_FILE_OPENFAIL             = -500;
inline constexpr KivResultCode KIV_ERR_FILE_CREATEFAIL           = -501;
inline constexpr KivResultCode KIV_ERR_FILE_READFAIL             = -502;
inline constexpr KivResultCode KIV_ERR_FILE_WRITEFAIL            = -503;
inline constexpr KivResultCode KIV_ERR_FILE_NOTEXIST             = -504;
inline constexpr KivResultCode KIV_ERR_FILE_ISNOTDIR             = -505;
inline constexpr KivResultCode KIV_ERR_FILE_ISNOTFILE            = -506;
inline constexpr KivResultCode KIV_ERR_FILE_UNKNOWNTYPE          = -507;
inline constexpr KivResultCode KIV_ERR_FILE_POSITIONFAIL         = -508;
inline constexpr KivResultCode KIV_ERR_FILE_NOTSUPPORTED         = -509;
inline constexpr KivResultCode KIV_ERR_FILE_FORMATNOTSUPPORTED   = -510;
inline constexpr KivResultCode KIV_ERR_FILE_PARSINGFAILED        = -511;
// The opposite case, a format that is too old, is -519 and not a neighbour.
inline constexpr KivResultCode KIV_ERR_FILE_FORMATISNEWER        = -512;
inline constexpr KivResultCode KIV_ERR_FILE_CHUNKSMISSING        = -513;
inline constexpr KivResultCode KIV_ERR_FILE_CHUNKDATABAD         = -514;
inline constexpr KivResultCode KIV_ERR_FILE_NOFILELOADED         = -515;
inline constexpr KivResultCode KIV_ERR_FILE_CHUNKTOOBIG          = -516;
inline constexpr KivResultCode KIV_ERR_FILE_PARSEBUFOVERRUN      = -517;
inline constexpr KivResultCode KIV_ERR_FILE_COMPNOTSUPPORTED     = -518;
inline constexpr KivResultCode KIV_ERR_FILE_FORMATTOOOLD         = -519;
inline constexpr KivResultCode KIV_ERR_FILE_BADPATH              = -520;
inline constexpr KivResultCode KIV_ERR_FILE_NOTOPEN              = -521;
inline constexpr KivResultCode KIV_ERR_FILE_DELETEFAILE          = -522;
// The last value of the file group; one lower is already the general audio error. New file codes
// fit between -522 and this one.
inline constexpr KivResultCode KIV_ERR_FILE_NOS_NOTIMPLEMENTED   = -599;

inline constexpr KivResultCode KIV_ERR_AUDIO_GENERAL             = -600;
inline constexpr KivResultCode KIV_ERR_AUDIO_FAILCREATE          = -601;
inline constexpr KivResultCode KIV_ERR_AUDIO_CONVNOTAVAILABLE    = -602;
inline constexpr KivResultCode KIV_ERR_AUDIO_NOPROCESS           = -603;

inline constexpr KivResultCode KIV_ERR_MIDI_GENERAL              = -700;
inline constexpr KivResultCode KIV_ERR_MIDI_DEV_NOT_ACTIVE       = -701;
inline constexpr KivResultCode KIV_ERR_MIDI_DEV_ALREADY_ACTIVE   = -702;

// This group starts at 1 past the hundred, as do the ones below; -800 has no name here.
inline constexpr KivResultCode KIV_ERR_SAMP_NOBANKSAMPLEZONES    = -801;
inline constexpr KivResultCode KIV_ERR_SAMP_TOOMANYSAMPLEZONES   = -802;
inline constexpr KivResultCode KIV_ERR_SAMP_NULLSAMPLEMEMORY     = -803;
inline constexpr KivResultCode KIV_ERR_SAMP_CANNOT_ABSPATHS      = -804;
inline constexpr KivResultCode KIV_ERR_SAMP_CANNOT_REFILLPATHS   = -805;

inline constexpr KivResultCode KIV_ERR_PLUGIN_NOTOPEN            = -901;
inline constexpr KivResultCode KIV_ERR_PLUGIN_ENTRYNOTFOUND      = -902;
inline constexpr KivResultCode KIV_ERR_PLUGIN_ENTRYISNULL        = -903;
inline constexpr KivResultCode KIV_ERR_PLUGIN_CALLERROR          = -904;

// The group number has two digits from here on: `code / 100` gives -10.
inline constexpr KivResultCode KIV_ERR_UIOBJ_VIEWNOTINITIALIZED  = -1001;

// The general database error; the codes after it name the operation that failed. No code lies
// between -1001 and this one.
inline constexpr KivResultCode KIV_ERR_DB_ERROR                  = -1201;
inline constexpr KivResultCode KIV_ERR_DB_ADD_ITEM_FAILED        = -1202;
inline constexpr KivResultCode KIV_ERR_DB_ADD_ITEM_INVALID       = -1203;
inline constexpr KivResultCode KIV_ERR_DB_DELETE_ITEM_FAILED     = -1204;
inline constexpr KivResultCode KIV_ERR_DB_UPDATE_ITEM_FAILED     = -1205;
inline constexpr KivResultCode KIV_ERR_DB_CANNOT_UPDATE_FACT     = -1206;
// clang-format on
