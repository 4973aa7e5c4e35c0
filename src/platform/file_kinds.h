// The sources of the kinds of file behind files.h (internal to the platform
// layer). Each kind opens, writes, syncs and closes in a source of its own,
// through the same few operations; files.cpp picks the kind by the name
// and the mode and hands it each call. The helpers at the end are shared by
// all of them.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/files.h"

namespace qv::platform {

// What closing tells besides its error number: the first line with text
// that a failed printer command wrote to its standard error, and the name
// a PDF document was written under.
struct CloseReport {
    std::string commandMessage;
    std::string written;
};

// ---- screen device (screen_device.cpp) -----------------------------------
bool isScreenDevice(const std::string& path);
// Text written at the cursor of the screen buffer, line by line, scrolling.
int writeToScreen(std::string_view bytes);

// ---- printer output (printer_output.cpp) ---------------------------------
// Port 1-3 of a printer device name ("PRN", "LPT1:" ...), 0 for any other.
int printerPort(const std::string& path);
// The destination of QV7LPTn: a printer file (appended to), a printer
// command, or a PDF document collected until it is closed (kind Pdf).
int openPrinter(File& file, int port);
int writeToPrinter(File& file, std::string_view bytes);
int syncPrinter(File& file);
int closePrinter(File& file, CloseReport& report);

// ---- sequential text input (text_input.cpp) ------------------------------
int openTextInput(File& file, const std::string& path);

// ---- sequential output (staged_output.cpp) -------------------------------
// Output, Append, or Staged (which writes directly where the name is no
// ordinary file, or a link to one).
int openOutput(File& file, const std::string& path);
int writeToOutput(File& file, std::string_view bytes);
int closeOutput(File& file);

// ---- records (record_file.cpp) -------------------------------------------
int openRecords(File& file, const std::string& path, int recordLength);
int syncRecords(File& file);
int closeRecords(File& file);

// ---- shared by the sources (files.cpp) -----------------------------------
// The flags of every open for reading: it does not wait (O_NONBLOCK) and
// takes no terminal.
extern const int kInputFlags;
// Keeps an open file only when it is an ordinary file (closing it
// otherwise): a device or a pipe could block the reads for ever, or never
// end.
int keepOrdinaryFile(int fd);
// A printer command that exits early must not end the program, nor a write
// past the file-size limit: their writes fail instead.
void ignoreWriteSignals();
// The name is the device's, in any case ("scrn:" is "SCRN:").
bool isDeviceName(std::string_view name, std::string_view device);
std::string directoryOf(const std::string& path);
bool isDirectory(const std::string& path);
// fsync, where the file can be synced (devices and pipes cannot; nothing is
// lost by that).
int syncDescriptor(int fd);
// Closes the descriptor; a failure is the result when there was none before.
int closeDescriptor(File& file, int result);

// The bytes written, whole: an error number when the system refused some.
int writeAll(int fd, std::string_view bytes);
// `written` is how many of the bytes reached the file, also when it fails.
int writeAllAt(int fd, std::string_view bytes, off_t offset, std::size_t& written);
int writeAllAt(int fd, std::string_view bytes, off_t offset);
// Reads from offset into `into` until `length` bytes or the end of the file.
int readAt(int fd, char* into, std::size_t length, long long offset, std::size_t& got);

// The faults of the test seam (failWriteAfter, failOpenForWrite): the
// error that opens for writing get (0: none), and the bytes of a write
// that reach the disk, all of them, or half when this write is the one the
// seam fails (its error in `error`).
int injectedOpenError();
std::size_t injectedWriteLimit(std::size_t size, int& error);

}  // namespace qv::platform
