/*
 * Records a move on disk before its source records are deleted, and completes the deletion later
 * if it was cut short. writeMoveJournal takes a checksum of the copied bytes and stores it with
 * the record runs in a small text beside the data file. finishInterruptedMove locks the data file,
 * parses that text, compares lengths and checksum, and only then marks the records deleted. The
 * journal has to be in place before the first deletion and may go only after the last one is
 * synced; between those points a repeat is harmless.
 */
#include "data/move_journal.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "common/checksum.h"
#include "data/record.h"
#include "platform/files.h"

namespace qv {

namespace {

// The journal is a text of CR LF lines:
//   QV7 MOVE JOURNAL
//   SOURCE <length in bytes> <name of the data file beside it>
//   COPIES <from> <to> <checksum, 16 hex digits> <file>   or   COPIES NONE
//   DELETE <first record> <last record>                   (one line a run)
//   END
constexpr std::string_view kHeading = "QV7 MOVE JOURNAL";
// A journal without this line counts as incomplete and is refused by readJournal, so a truncated
// list of runs is not acted on.
constexpr std::string_view kEnd = "END";

// Both ends are included: 5 and 7 mean records 5, 6 and 7, and a single record has first equal to
// last.
struct RecordRun {
    long first = 0;
    long last = 0;
};

// What readJournal found. Use it only when readJournal returned 0, since a refused journal leaves
// it partly filled. source is a bare file name, without a directory.
struct MoveJournal {
    std::string source;
    long long sourceLength = 0;
    bool copiesKept = false;  // in a file that can be looked at again
    MoveCopies copies;
    std::uint64_t checksum = 0;
    std::vector<RecordRun> runs;
};

// Without a slash, find_last_of gives npos and npos + 1 is 0, so the whole path is returned.
std::string nameOf(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

// The checksum of bytes [from, to) of a file; false when it holds fewer.
bool checksumOfRange(const MoveCopies& copies, std::uint64_t& sum) {
    if (copies.to < copies.from) return false;
    platform::File file;
    std::string bytes;
    // A record length of 1 makes record numbers into byte positions counted from 1: bytes [100,
    // 300) are 200 records from number 101.
    int error = platform::openExistingRecords(file, copies.file, 1);
    long long length = 0;
    if (error == 0) error = platform::fileLength(file, length);
    if (error == 0 && length < copies.to) error = platform::kBadFileData;
    // An empty range reads nothing and gives the checksum of no bytes, but the file must still
    // open and reach copies.to.
    if (error == 0 && copies.to > copies.from)
        error = platform::readRecords(file, static_cast<long>(copies.from + 1), static_cast<long>(copies.to - copies.from),
                                      bytes);
    platform::closeFile(file);
    if (error != 0) return false;
    sum = checksumOf(bytes);
    return true;
}

std::string hex(std::uint64_t value) {
    // Sixteen digits and the closing zero byte. The leading zeros keep the width fixed, and
    // readJournal reads the digits back in base 16.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

// The next word of a line; the rest stays in `line`.
std::string_view word(std::string_view& line) {
    const std::size_t start = line.find_first_not_of(' ');
    if (start == std::string_view::npos) {
        line = {};
        return {};
    }
    line.remove_prefix(start);
    // The last word has no blank after it; find then gives npos and the line's size is taken as
    // its end.
    const std::size_t end = std::min(line.find(' '), line.size());
    const std::string_view w = line.substr(0, end);
    line.remove_prefix(end);
    return w;
}

// Takes the next word off the line and wants all of it to be a number that fits the type: "12x",
// an empty word and an overflowing value are false.
template <class Number>
bool number(std::string_view& line, Number& value, int base = 10) {
    const std::string_view w = word(line);
    const auto [end, ec] = std::from_chars(w.data(), w.data() + w.size(), value, base);
    return !w.empty() && ec == std::errc() && end == w.data() + w.size();
}

// Unlike word, this keeps blanks inside the text, so a file name containing blanks survives as
// long as it stands last on its line.
std::string_view rest(std::string_view line) {
    const std::size_t start = line.find_first_not_of(' ');
    return start == std::string_view::npos ? std::string_view() : line.substr(start);
}

// kBadFileData for anything but a whole journal.
int readJournal(const std::string& path, MoveJournal& journal) {
    platform::File file;
    if (const int error = platform::openSmallText(file, path); error != 0) return error;
    std::string text;
    int error = platform::readLine(file, text);
    bool good = error == 0 && text == kHeading;
    bool ended = false;
    while (good && !ended) {
        if ((error = platform::readLine(file, text)) != 0) break;
        // The views point into text, which the next readLine replaces; whatever must last is
        // copied into the journal's own strings.
        std::string_view line = text;
        const std::string_view key = word(line);
        if (key == "SOURCE") {
            good = number(line, journal.sourceLength) && !rest(line).empty();
            journal.source = rest(line);
        } else if (key == "COPIES") {
            // copiesKept stays false, which later makes finishInterruptedMove skip the checksum
            // comparison.
            if (rest(line) == "NONE") continue;
            journal.copiesKept = true;
            good = number(line, journal.copies.from) && number(line, journal.copies.to) &&
                   number(line, journal.checksum, 16) && !rest(line).empty();
            journal.copies.file = rest(line);
        } else if (key == "DELETE") {
            RecordRun run;
            // Runs that reach below record 3 are refused, because records 1 and 2 belong to the
            // sibling programs.
            good = number(line, run.first) && number(line, run.last) && run.first >= 3 && run.last >= run.first;
            journal.runs.push_back(run);
        } else {
            // A line with an unknown first word, a blank one included, ends the loop with good
            // false and spoils the whole journal.
            ended = key == kEnd;
            good = ended;
        }
    }
    platform::closeFile(file);
    if (good && ended && !journal.source.empty()) return 0;
    // Reaching the end of the text before END is a damaged journal, not a read error; other system
    // errors are passed on as they are.
    return error != 0 && error != platform::kInputPastEnd ? error : platform::kBadFileData;
}

std::string journalText(const std::string& source, long long sourceLength, const std::vector<long>& records,
                        const MoveCopies& copies, std::uint64_t checksum) {
    std::string text = std::string(kHeading) + "\r\n";
    text += "SOURCE " + std::to_string(sourceLength) + " " + source + "\r\n";
    if (copies.file.empty()) {
        text += "COPIES NONE\r\n";
    } else {
        text += "COPIES " + std::to_string(copies.from) + " " + std::to_string(copies.to) + " " + hex(checksum) + " " +
                copies.file + "\r\n";
    }
    // Neighbouring numbers are joined: records 5, 6, 7 and 10 give "DELETE 5 7" and "DELETE 10
    // 10". This relies on ascending order.
    for (std::size_t i = 0; i < records.size();) {
        std::size_t j = i;
        while (j + 1 < records.size() && records[j + 1] == records[j] + 1) ++j;
        text += "DELETE " + std::to_string(records[i]) + " " + std::to_string(records[j]) + "\r\n";
        i = j + 1;
    }
    return text + std::string(kEnd) + "\r\n";
}

// Deletes the records of the journal's runs that the file holds.
int deleteRuns(platform::File& source, const MoveJournal& journal, long& deleted) {
    std::string image;
    for (const RecordRun& run : journal.runs) {
        for (long n = run.first; n <= run.last; ++n) {
            if (const int error = platform::readRecord(source, n, image); error != 0) return error;
            // A number past the end of the file yields no full record; it is skipped and not
            // counted.
            if (image.size() != static_cast<std::size_t>(kRecordLength)) continue;
            record r = decodeRecord(image);
            markDeleted(r);
            // A record whose image would not change is not written again, yet it is counted, so
            // after a second interruption the total covers the whole move and not just this pass.
            const std::string after = encodeRecord(r);
            if (after != image)
                if (const int error = platform::writeRecord(source, n, after); error != 0) return error;
            ++deleted;
        }
    }
    // The caller removes the journal as soon as this returns 0, so the marks must be on the disk
    // by then.
    return platform::syncFile(source);
}

// Why a move is left as it was.
enum class Refusal { None, Error, SourceShorter, CopiesGone };

std::string sentence(const MoveRecoveryResult& result, Refusal refusal, const std::string& dataFile,
                     const MoveJournal& journal) {
    const std::string name = nameOf(dataFile);
    if (result.outcome == MoveRecovery::Finished)
        return name + ": an interrupted move was finished: " + std::to_string(result.records) + " records deleted" +
               (journal.copiesKept ? ", their copies are in " + journal.copies.file : std::string());
    std::string why;
    // These two refusals come without an error number (result.error is 0), so they are told apart
    // before the error is looked at.
    if (refusal == Refusal::CopiesGone) {
        why = journal.copies.file + " no longer holds the copied records";
    } else if (refusal == Refusal::SourceShorter) {
        why = "the data file is shorter than when the move began";
    } else if (result.error == platform::kBadFileData) {
        why = "its journal cannot be read";
    } else {
        why = platform::errorText(result.error);
    }
    return name + ": an interrupted move was not finished (" + why + "); both files are left as they are, see " +
           nameOf(moveJournalPath(dataFile));
}

}  // namespace

std::string moveJournalPath(const std::string& dataFile) {
    const std::size_t base = dataFile.find_last_of('/') + 1;
    const std::size_t dot = dataFile.find_last_of('.');
    // A dot before the last slash belongs to a directory: "/a.b/FILE" becomes "/a.b/FILE.JNL" and
    // not "/a.JNL".
    const std::string stem = dot == std::string::npos || dot < base ? dataFile : dataFile.substr(0, dot);
    return stem + ".JNL";
}

// Call this once the copies are completely written, because their bytes are read back from the
// file for the checksum. On a nonzero result the caller must not start deleting: there may be no
// journal to finish the move from.
int writeMoveJournal(const std::string& dataFile, long long sourceLength, const std::vector<long>& records,
                     const MoveCopies& copies) {
    std::uint64_t checksum = 0;
    if (!copies.file.empty() && !checksumOfRange(copies, checksum)) return platform::kBadFileData;
    const std::string path = moveJournalPath(dataFile);
    if (const int error = platform::replaceFile(path, journalText(nameOf(dataFile), sourceLength, records, copies,
                                                                  checksum));
        error != 0)
        return error;
    // The new name is an entry in the directory, which needs its own sync to outlast a power cut.
    return platform::syncDirectoryOf(path);
}

// To be called only after the deletions are synced, since an interrupted move cannot be finished
// without its journal. The result of the delete is not reported.
void removeMoveJournal(const std::string& dataFile) { platform::deleteFile(moveJournalPath(dataFile)); }

MoveRecoveryResult finishInterruptedMove(const std::string& dataFile) {
    const std::string journalPath = moveJournalPath(dataFile);
    // This look without a lock lets the usual open, with no journal about, return None without
    // touching the data file.
    if (!platform::fileExists(journalPath)) return {};
    MoveRecoveryResult result;
    MoveJournal journal;
    platform::File source;
    // Never created here: a journal of a data file that is gone finishes nothing.
    int error = platform::openExistingRecords(source, dataFile, kRecordLength);
    // Only a lock held elsewhere ends as Busy. Any other failure stays in error and comes out
    // below as Left with a sentence.
    if (error == 0 && (error = platform::lockFile(source, platform::Lock::Exclusive)) == platform::kFileInUse) {
        platform::closeFile(source);
        MoveRecoveryResult busy;
        busy.outcome = MoveRecovery::Busy;
        return busy;
    }
    // The move may have ended between the look and the lock.
    if (error == 0 && !platform::fileExists(journalPath)) {
        platform::closeFile(source);
        return {};
    }
    if (error == 0) error = readJournal(journalPath, journal);
    // Guards against a journal that names another data file, whose record numbers would mean
    // nothing here.
    if (error == 0 && journal.source != nameOf(dataFile)) error = platform::kBadFileData;
    long long length = 0;
    if (error == 0) error = platform::fileLength(source, length);
    Refusal refusal = error != 0 ? Refusal::Error : Refusal::None;
    // A longer file is accepted: records appended since the move began lie after the old end, so
    // the journal's numbers still point at the same places.
    if (refusal == Refusal::None && length < journal.sourceLength) refusal = Refusal::SourceShorter;
    if (refusal == Refusal::None && journal.copiesKept) {
        std::uint64_t sum = 0;
        if (!checksumOfRange(journal.copies, sum) || sum != journal.checksum) refusal = Refusal::CopiesGone;
    }
    // Left is the result unless the deletion below succeeds; error is 0 when only the length or
    // the checksum spoke against it.
    result.outcome = MoveRecovery::Left;
    result.error = error;
    if (refusal == Refusal::None) {
        result.error = deleteRuns(source, journal, result.records);
        if (result.error == 0) {
            // The journal goes while the data file is still locked, so another program that gets
            // the lock next finds none and does not repeat the work.
            platform::deleteFile(journalPath);
            result.outcome = MoveRecovery::Finished;
        } else {
            refusal = Refusal::Error;
        }
    }
    platform::closeFile(source);
    result.said = sentence(result, refusal, dataFile, journal);
    return result;
}

}  // namespace qv
