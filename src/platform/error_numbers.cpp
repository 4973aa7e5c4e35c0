/*
 * Translates failures in two steps: errno values become the program's error numbers, and those
 * numbers become short texts. Several errno values share one number, so the exact cause cannot be
 * recovered from it.
 */
#include "platform/error_numbers.h"

#include <cerrno>

namespace qv::platform {

int errorNumberOf(int errnoValue) {
    switch (errnoValue) {
        case 0: return 0;
        // Whether the directory itself is missing cannot be told from the errno value alone;
        // errorForPath looks at the path and returns kPathNotFound in that case.
        case ENOENT: return kFileNotFound;
        case ENOTDIR:
        case ELOOP: return kPathNotFound;
        case ENAMETOOLONG:
        case EINVAL:
        case EILSEQ: return kBadFileName;
        case EACCES:
        case EPERM:
        case ENOEXEC:
        case EROFS:
        case ETXTBSY:
        case EBUSY: return kPermissionDenied;
        case ENOSPC:
        case EDQUOT:
        case EFBIG: return kDiskFull;
        case EIO:
        case EPIPE: return kIoError;
        case EMFILE:
        case ENFILE: return kTooManyFiles;
        case ENXIO:
        case ENODEV: return kDeviceUnavailable;
        case EISDIR:
        case ENOTEMPTY: return kPathFileAccess;
        case EBADF: return kBadFileNumber;
        case EEXIST: return kFileExists;
        case EXDEV: return kRenameAcrossDisks;
        case ENOMEM: return kOutOfMemory;
        // An unlisted errno value still gives a nonzero number, so that a failure is not taken for
        // success.
        default: return kIoError;
    }
}

std::string errorText(int errorNumber) {
    switch (errorNumber) {
        case kFileNotFound: return "file not found";
        case kFileInUse: return "in use by another program";
        case kIoError: return "input/output error";
        case kDiskFull: return "disk full";
        case kBadFileData: return "not a file of its kind (too large), or changed by another program meanwhile";
        case kBadFileName: return "not an ordinary file";
        case kPermissionDenied: return "permission denied";
        case kPathFileAccess: return "is a directory";
        case kPathNotFound: return "path not found";
        // Numbers without words here keep their digits: kDeviceUnavailable gives "error 68".
        default: return "error " + std::to_string(errorNumber);
    }
}

}  // namespace qv::platform
