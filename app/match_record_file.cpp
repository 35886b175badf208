/*
 * Writes the record of a running match to disk, reads records back and moves damaged ones aside. A
 * RecordFile begins as a new file, as one made with the first order, or as the continuation of an
 * earlier record. Orders enter through Passed, the record writer turns them into text, and Store
 * puts that text into the file. A failed write does not stop the match: the first reason stays in
 * error_, where the owner has to look for it.
 */
#include "app/match_record_file.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>
#include <utility>

namespace skyrace::app {

std::unique_ptr<RecordFile> RecordFile::Create(const std::string& path,
                                               const core::GameRule& config, std::uint64_t seed,
                                               const core::RollDice& dice,
                                               const platform::SeededRandom& choice, bool durable,
                                               std::string& error, core::RecordSource source) {
    // Built without a file so that Open can report through error_; a head that could not be
    // written also gives null here, not just a file that could not be opened.
    std::unique_ptr<RecordFile> r(new RecordFile(nullptr, choice, durable));
    if (r->Open(path, config, seed, dice, source)) return r;
    error = r->error_;
    return nullptr;
}

// Both the pending data and choice_ refer to `setup` instead of copying it, so it must outlive the
// recorder.
std::unique_ptr<RecordFile> RecordFile::AtFirstOrder(std::string path,
                                                     const core::MatchSetup& setup,
                                                     std::uint64_t seed, bool durable) {
    std::unique_ptr<RecordFile> r(new RecordFile(nullptr, setup.choiceRandom, durable));
    r->pending_.emplace(Pending{std::move(path), setup, seed});
    return r;
}

bool RecordFile::Open(const std::string& path, const core::GameRule& config, std::uint64_t seed,
                      const core::RollDice& dice, core::RecordSource source) {
    // An existing file at `path` is emptied.
    file_ = std::fopen(path.c_str(), "wb");
    if (file_ == nullptr) {
        error_ = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    // file_ must be set by now, because the writer may call Store while it is being built. The
    // callback holds `this`, which stays valid as the object lives on the heap and cannot be
    // copied.
    writer_.emplace([this](std::string_view chunk) { Store(chunk); }, config, seed, dice, source);
    return error_.empty();
}

std::unique_ptr<RecordFile> RecordFile::Continue(const std::string& path,
                                                 const core::MatchRecord& record,
                                                 const std::string& text,
                                                 const platform::SeededRandom& choice, bool durable,
                                                 std::string& error) {
    std::error_code ec;
    // Cutting comes before opening, since append mode writes at the end of the file: a
    // half-written turn left there would stand between the old turns and the new ones.
    std::filesystem::resize_file(path, record.wholeBytes, ec);
    std::FILE* file = ec ? nullptr : std::fopen(path.c_str(), "ab");
    if (file == nullptr) {
        // When the cut failed, fopen never ran and errno says nothing about it, so the reason
        // comes from `ec`.
        error = "cannot write " + path + ": " + (ec ? ec.message() : std::strerror(errno));
        return nullptr;
    }
    std::unique_ptr<RecordFile> r(new RecordFile(file, choice, durable));
    r->writer_.emplace([p = r.get()](std::string_view chunk) { p->Store(chunk); }, record, text);
    return r;
}

RecordFile::RecordFile(std::FILE* file, const platform::SeededRandom& choice, bool durable)
    : file_(file), choice_(choice), durable_(durable) {}

// No end line is written here, so a match dropped midway leaves a record without one.
RecordFile::~RecordFile() {
    if (file_ != nullptr) std::fclose(file_);
}

void RecordFile::Passed(const core::Order& order, const core::MatchState& after) {
    if (pending_) {
        // Emptied before Open is tried, so a file that cannot be made is tried once and not again
        // with each order. writer_ then stays empty and later orders are dropped below.
        const Pending p = *std::exchange(pending_, std::nullopt);
        if (!Open(p.path, p.setup.config, p.seed, p.setup.rollDice, core::RecordSource::Network))
            return;
    }
    if (!writer_) return;
    // The draw count is read now, while it still stands where this order left it.
    writer_->Passed(order, after, choice_.drawn());
    if (after.over != 0) writer_->Finish();
}

void RecordFile::Store(std::string_view chunk) {
    // The order matters: fsync covers only what fflush has already given to the system. A record
    // that is not durable stops after the flush.
    const bool written = std::fwrite(chunk.data(), 1, chunk.size(), file_) == chunk.size() &&
                         std::fflush(file_) == 0 && (!durable_ || fsync(fileno(file_)) == 0);
    // Later writes are still tried after a failure, but the first reason is the one kept.
    if (!written && error_.empty())
        error_ = std::string("cannot write the record: ") + std::strerror(errno);
}

std::optional<std::string> ReadTextFile(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read " + path + ": " + std::strerror(errno);
        return std::nullopt;
    }
    std::ostringstream text;
    // An empty file gives an empty text, not a read error.
    text << in.rdbuf();
    return std::move(text).str();
}

std::string RecordErrorText(const std::string& path, const core::RecordError& error) {
    return path + ":" + std::to_string(error.line) + ": " + error.reason;
}

std::optional<core::MatchRecord> ReadRecordFile(const std::string& path, core::RecordRead mode,
                                                std::string& error, core::MatchState* state,
                                                std::string* textOut) {
    const std::optional<std::string> text = ReadTextFile(path, error);
    if (!text) return std::nullopt;
    core::RecordError fault;
    std::optional<core::MatchRecord> record = core::ReadRecord(*text, mode, fault, state);
    if (!record) error = RecordErrorText(path, fault);
    // The text is handed out even when the record in it is faulty; only an unreadable file leaves
    // `textOut` untouched.
    if (textOut != nullptr) *textOut = *text;
    return record;
}

std::string MoveAside(const std::string& path) {
    for (int n = 1; n < 10000; ++n) {
        const std::string to = path + ".damaged-" + std::to_string(n);
        std::error_code ec;
        // A name that is taken, or that cannot be examined, is passed over for the next number.
        if (std::filesystem::exists(to, ec) || ec) continue;
        // link + unlink never replaces a file another process made meanwhile.
        if (link(path.c_str(), to.c_str()) == 0) {
            // Both names now lead to the same file, so removing the old one keeps the content.
            unlink(path.c_str());
            return to;
        }
        // EEXIST means the name was taken after the check above, so the next number is tried. Any
        // other failure, such as a file system without hard links, falls back to a rename.
        if (errno != EEXIST) {
            std::filesystem::rename(path, to, ec);
            return ec ? std::string() : to;
        }
    }
    return {};
}

}  // namespace skyrace::app
