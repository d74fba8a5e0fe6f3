/*
 * Reads mono or stereo audio through libsndfile as interleaved stereo, and writes stereo audio
 * into an AtomicOutput. The reader's constructor settles everything that can be known up front
 * (channel count, length, truncation, sample rate), so that later reads only measure what they
 * deliver against the frame count. The writer passes float encodings straight to the library and
 * turns integer ones into 32-bit integers itself. Its output is published by commit(), which must
 * come last. Failures on both sides surface as RenderError.
 */
#include "SoundFile.h"

#include "RenderError.h"
#include "StandardStreams.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace larkvane::render {

namespace {

// Overloads on the sample type let the read template below serve float and double with one body.
// Counts are in frames, so a stereo buffer needs twice as many samples.
sf_count_t readFrames(SNDFILE* file, float* data, sf_count_t frames) {
    return sf_readf_float(file, data, frames);
}
sf_count_t readFrames(SNDFILE* file, double* data, sf_count_t frames) {
    return sf_readf_double(file, data, frames);
}
// The writing counterpart, chosen by the sample type in SoundWriter::write; the return value is
// the number of frames taken.
sf_count_t writeFrames(SNDFILE* file, const float* data, sf_count_t frames) {
    return sf_writef_float(file, data, frames);
}
sf_count_t writeFrames(SNDFILE* file, const double* data, sf_count_t frames) {
    return sf_writef_double(file, data, frames);
}

// libsndfile's texts end in a full stop or carry a "System error : " prefix; the tool's
// messages read better without them.
std::string libraryError(SNDFILE* file) {
    // With a null file the library gives the error of the last failed open, which is why the
    // constructors pass nullptr when there is no handle to ask.
    std::string text = sf_strerror(file);
    const std::string prefix = "System error : ";
    if (text.compare(0, prefix.size(), prefix) == 0) {
        text.erase(0, prefix.size());
    }
    while (!text.empty() && (text.back() == '.' || text.back() == ' ' || text.back() == '\n')) {
        text.pop_back();
    }
    return text;
}

// libsndfile reads a WAV or AIFF file whose data chunk is cut short as if it were complete, and
// only its log tells: "data : <declared> (should be <present>)". Streaming writers leave the
// declared size 0 or all ones; those are not truncations.
bool dataChunkCutShort(SNDFILE* file, std::string& detail) {
    // The buffer starts as zeros and the string built from it ends at the first one, so an empty
    // log simply finds nothing.
    std::vector<char> log(65536, '\0');
    sf_command(file, SFC_GET_LOG_INFO, log.data(), static_cast<int>(log.size()));
    const std::string text(log.data());
    for (const char* chunk : {"data : ", "SSND : "}) {
        for (auto at = text.find(chunk); at != std::string::npos; at = text.find(chunk, at + 1)) {
            unsigned long long declared = 0, present = 0;
            // When the last line has no newline, find gives npos and substr stops at the end of
            // the text.
            const std::string line = text.substr(at, text.find('\n', at) - at);
            const std::string format = std::string(chunk) + "%llu (should be %llu)";
            // Both numbers must parse, so an ordinary "data : 4000" line yields one and is passed
            // over. "data : 4000 (should be 3000)" gives declared 4000 and present 3000, and is
            // reported; a chunk that declares less than is present is not.
            if (std::sscanf(line.c_str(), format.c_str(), &declared, &present) == 2 &&
                present < declared && declared != 0 && declared != 0xFFFFFFFFull) {
                detail = "its " + std::string(chunk, 4) + " chunk promises " +
                         std::to_string(declared) + " bytes, the file holds " +
                         std::to_string(present);
                return true;
            }
        }
    }
    return false;
}

} // namespace

// path_ is declared before name_, so name_ is built from the member already filled and not from
// the parameter that was moved from.
SoundReader::SoundReader(std::string path)
    : path_(std::move(path)),
      name_(namesStandardStream(path_) ? "standard input" : "'" + path_ + "'") {
    const int fd = openInput(path_);
    if (fd < 0) {
        throw RenderError("cannot read " + name_ + ": " + systemError(errno));
    }
    // A folder can be opened for reading on POSIX systems, so it is caught here for a clearer
    // message than the library would give. The descriptor is still ours at this point and is
    // closed by hand.
    struct stat st {};
    if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        close(fd);
        throw RenderError("cannot read " + name_ + ": it is a folder");
    }
    // libsndfile wants the format field zero when it opens a file for reading, apart from raw
    // data.
    SF_INFO info{};
    file_ = sf_open_fd(fd, SFM_READ, &info, SF_TRUE);
    if (file_ == nullptr) {
        const std::string why = libraryError(nullptr);
        close(fd);
        throw RenderError("cannot read " + name_ + ": not an audio file libsndfile can read (" +
                          why + ")");
    }
    sampleRate_ = info.samplerate;
    channels_ = info.channels;
    frames_ = info.frames;
    // The two masks split the library's single format number into container and encoding; its
    // byte-order bits fall outside both and are dropped.
    format_.container = info.format & SF_FORMAT_TYPEMASK;
    format_.encoding = info.format & SF_FORMAT_SUBMASK;
    // A constructor that throws never reaches its destructor, so this check and the ones after it
    // close file_ themselves before throwing.
    if (channels_ != 1 && channels_ != 2) {
        sf_close(file_);
        file_ = nullptr;
        throw RenderError("cannot render " + name_ + ": it has " + std::to_string(channels_) +
                          " channels; the plug-in takes mono or stereo");
    }
    // An Ogg file cut short has no last page to tell its length: it is counted.
    if (frames_ == SF_COUNT_MAX && !countFrames()) {
        sf_close(file_);
        file_ = nullptr;
        throw RenderError("cannot read " + name_ +
                          ": its length is unknown and it cannot be "
                          "read twice");
    }
    std::string detail;
    if (dataChunkCutShort(file_, detail)) {
        sf_close(file_);
        file_ = nullptr;
        throw RenderError("cannot read " + name_ + ": the file is truncated (" + detail + ")");
    }
    if (sampleRate_ <= 0) {
        sf_close(file_);
        file_ = nullptr;
        throw RenderError("cannot render " + name_ + ": its sample rate " +
                          std::to_string(sampleRate_) + " is not valid");
    }
}

// Calls the library directly and leaves delivered_ at 0, so the first real read starts with the
// full count. Returns false when the input cannot seek back, as with a pipe; the samples are then
// used up and the constructor gives up.
bool SoundReader::countFrames() {
    std::vector<float> scratch(static_cast<std::size_t>(4096) * channels_);
    int64_t count = 0;
    for (sf_count_t got; (got = sf_readf_float(file_, scratch.data(), 4096)) > 0;) {
        count += got;
    }
    frames_ = count;
    return sf_seek(file_, 0, SEEK_SET) == 0;
}

SoundReader::~SoundReader() {
    if (file_ != nullptr) {
        sf_close(file_);
    }
}

int64_t SoundReader::readStereo(float* interleaved, int64_t frames) {
    return read(interleaved, frames);
}

int64_t SoundReader::readStereo(double* interleaved, int64_t frames) {
    return read(interleaved, frames);
}

// Never asks for more than the frames still owed: with 10000 in the file and 8192 delivered, a
// request for 4096 becomes 1808, and the next one returns 0. A short count from the library
// therefore always means missing data, not a normal end.
template <typename Sample> int64_t SoundReader::read(Sample* interleaved, int64_t frames) {
    const int64_t wanted = std::min(frames, frames_ - delivered_);
    if (wanted <= 0) {
        return 0;
    }
    int64_t got = 0;
    if (channels_ == 2) {
        got = readFrames(file_, interleaved, wanted);
    } else {
        // Mono goes through a buffer of its own, then each sample is copied unscaled to left and
        // right.
        std::vector<Sample> mono(static_cast<std::size_t>(wanted));
        got = readFrames(file_, mono.data(), wanted);
        for (int64_t i = 0; i < got; ++i) {
            interleaved[2 * i] = mono[static_cast<std::size_t>(i)];
            interleaved[2 * i + 1] = mono[static_cast<std::size_t>(i)];
        }
    }
    // Checked before the count, because a decoding error can also cut the read short and should be
    // reported as damage, not truncation.
    if (sf_error(file_) != SF_ERR_NO_ERROR) {
        throw RenderError("cannot read " + name_ + ": the file is damaged (" + libraryError(file_) +
                          ")");
    }
    // Added before the comparison so that the message gives the total the file really held.
    delivered_ += got;
    if (got < wanted) {
        throw RenderError("cannot read " + name_ + ": the file is truncated (its header " +
                          "promises " + std::to_string(frames_) + " frames, it holds " +
                          std::to_string(delivered_) + ")");
    }
    return got;
}

// integerBits_ is declared before dithered_, which relies on it. Dither applies from 1 to 16 bits;
// float encodings have 0 bits and 24- or 32-bit files go without, whatever the option says.
SoundWriter::SoundWriter(const std::string& path, AudioFormat format, int sampleRate,
                         WriteOptions options)
    : output_(path, namesStandardStream(path) ? AtomicOutput::Destination::standardOutput
                                              : AtomicOutput::Destination::file),
      integerBits_(integerBits(format.encoding)),
      dithered_(options.tpdfDither && integerBits_ > 0 && integerBits_ <= 16),
      keepExisting_(options.keepExisting) {
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = 2;
    info.format = format.code();
    if (sf_format_check(&info) == 0) {
        throw RenderError("cannot write " + output_.name() + ": " +
                          containerName(format.container) + " cannot hold " +
                          encodingName(format.encoding) + " samples at " +
                          std::to_string(sampleRate) + " Hz");
    }
    // SF_FALSE leaves the descriptor open when the library closes its handle, since it belongs to
    // output_, which still has to commit.
    file_ = sf_open_fd(output_.fd(), SFM_WRITE, &info, SF_FALSE);
    if (file_ == nullptr) {
        throw RenderError("cannot write " + output_.name() + ": " + libraryError(nullptr));
    }
    // Integer files: a sample beyond full scale is clipped rather than wrapped around.
    sf_command(file_, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    // The peak chunk of float files carries the time of writing; without it the same render
    // gives the same file, byte for byte.
    sf_command(file_, SFC_SET_ADD_PEAK_CHUNK, nullptr, SF_FALSE);
}

// Without commit() this only releases the library's handle. The body runs before the members are
// destroyed, so the descriptor in output_ is still there while the library closes.
SoundWriter::~SoundWriter() {
    if (file_ != nullptr) {
        sf_close(file_);
    }
}

// A short count is a failure even if the library reports no error, and the reverse.
void SoundWriter::check(int64_t written, int64_t frames) {
    if (written != frames || sf_error(file_) != SF_ERR_NO_ERROR) {
        throw RenderError("cannot write " + output_.name() + ": " + libraryError(file_));
    }
}

template <typename Sample> void SoundWriter::write(const Sample* interleaved, int64_t frames) {
    if (integerBits_ == 0) {
        check(writeFrames(file_, interleaved, frames), frames);
        return;
    }
    // Two samples per frame. The buffer is a member, so later blocks of the same size or smaller
    // need no new allocation.
    integers_.resize(static_cast<std::size_t>(2 * frames));
    for (std::size_t i = 0; i < integers_.size(); ++i) {
        // At 16 bits without dither, 0.5 becomes 16384 and is handed over shifted up by 16 bits,
        // as 1073741824. Dither draws one value per sample in L, R order and its state carries
        // over between calls, so block sizes do not change the result.
        integers_[i] = toInteger(interleaved[i], integerBits_, dithered_ ? dither_.next() : 0.0);
    }
    check(sf_writef_int(file_, integers_.data(), frames), frames);
}

void SoundWriter::writeStereo(const float* interleaved, int64_t frames) {
    write(interleaved, frames);
}

void SoundWriter::writeStereo(const double* interleaved, int64_t frames) {
    write(interleaved, frames);
}

// Ends the writing: the handle is gone afterwards, so no samples may follow and it may be called
// only once.
void SoundWriter::commit() {
    // Closing writes the header and whatever the encoder still holds.
    sf_write_sync(file_);
    const int closeError = sf_close(file_);
    // Cleared before the error test, so that the destructor does not close the handle a second
    // time when this throws.
    file_ = nullptr;
    // The handle no longer exists, so the text has to come from the returned code. Throwing here
    // skips output_.commit(), and a file that could not be finished is not published.
    if (closeError != SF_ERR_NO_ERROR) {
        throw RenderError("cannot write " + output_.name() + ": finishing the file failed (" +
                          sf_error_number(closeError) + ")");
    }
    output_.commit(keepExisting_);
}

} // namespace larkvane::render
