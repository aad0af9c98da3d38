/*
 * Turns an errno value into a German sentence by searching a constant table of pairs, and puts the
 * bare number into a general sentence when no pair matches.
 */
#include "text/catalogue.h"

#include <cerrno>

#include "text/format.h"

namespace kt {

// Works from the argument alone and does not read the global errno, so a caller has to pass the
// value before another call overwrites it.
std::string SystemErrorText(int error) {
    struct TSentence {
        // The search key; two keys may share one sentence, as EMFILE and ENFILE do.
        int error;
        const char* text;
    };
    // EWOULDBLOCK is EAGAIN and ENOTSUP EOPNOTSUPP on Linux.
    static constexpr TSentence kSentences[] = {
        {ENOENT, kSystemErrorNoEntryText},      {EACCES, kSystemErrorAccessText},
        {EPERM, kSystemErrorNotPermittedText},  {EISDIR, kSystemErrorIsFolderText},
        {ENOTDIR, kSystemErrorNotFolderText},   {ENAMETOOLONG, kSystemErrorNameTooLongText},
        {ELOOP, kSystemErrorLoopText},          {EIO, kSystemErrorInputOutputText},
        {ENOSPC, kSystemErrorNoSpaceText},      {EDQUOT, kSystemErrorQuotaText},
        {EROFS, kSystemErrorReadOnlyText},      {EFBIG, kSystemErrorFileTooLargeText},
        {EMFILE, kSystemErrorTooManyFilesText}, {ENFILE, kSystemErrorTooManyFilesText},
        {ENOMEM, kSystemErrorNoMemoryText},     {EBADF, kSystemErrorBadDescriptorText},
        {EPIPE, kSystemErrorPipeClosedText},    {ECONNRESET, kSystemErrorConnectionResetText},
        {ENXIO, kSystemErrorNoDeviceText},      {ENODEV, kSystemErrorNoDeviceText},
        {ETXTBSY, kSystemErrorTextBusyText},    {EBUSY, kSystemErrorBusyText},
        {EINVAL, kSystemErrorInvalidText},      {EAGAIN, kSystemErrorAgainText},
        {EXDEV, kSystemErrorCrossDeviceText},   {EEXIST, kSystemErrorExistsText},
        {EOVERFLOW, kSystemErrorOverflowText},  {ESTALE, kSystemErrorStaleText},
        {ENOTEMPTY, kSystemErrorNotEmptyText},  {EOPNOTSUPP, kSystemErrorNotSupportedText},
        {ETIMEDOUT, kSystemErrorTimedOutText},
    };
    // The first match wins, so the order of entries is free while each number occurs once; a
    // second entry for the same number, such as an alias, would compile but never be reached.
    for (const TSentence& sentence : kSentences) {
        if (sentence.error == error) return sentence.text;
    }
    // Zero has no entry either, so 0 ends here as "Fehler Nummer 0".
    return Format(kSystemErrorUnknownText, {std::to_string(error)});
}

}  // namespace kt
