// A file other programs write too is written over, or set aside, only while it holds what this
// program last read or wrote of it: content another program wrote since, of the same size and with
// the same write time included, or in the moment between the new content being written beside the
// file and the move, is left whole, and nothing is written before the file is read again.
//
// A property over generated sequences of this program's reads, writes and moves aside and another
// program's writes on a real file (CI runs kCiCases from kFirstSeed; OV_PROPERTY_SEEDS and
// OV_PROPERTY_SEED as testing/PropertySeeds.h says); files held open by another program are a table.
#include "support/FileReplace.h"
#include "support/SeenFile.h"
#include "testing/ActionTally.h"
#include "testing/FileBytes.h"
#include "testing/FileHolder.h"
#include "testing/PropertySeeds.h"
#include "testing/Scratch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace
{

using testing_support::ActionTally;

// 1 << 20 is 1,048,576, and every CDiskFileStore in this file is made with it.
constexpr DWORD kMaxBytes = 1 << 20;

// Counts a path as present whenever its attributes can be read, so a folder there counts too, and
// a path whose attributes cannot be read counts as absent.
bool Exists(const std::wstring& path)
{
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

using testing_support::ReadBytes;

// What another program writes: the bytes, through its own handle, keeping the write time when asked.
void WriteAsAnotherProgram(const std::wstring& path, const std::string& bytes, const FILETIME* keepTime = nullptr)
{
    // The share flags let this open succeed while the program under test still has the file open.
    // CREATE_ALWAYS empties any old content, so the file ends holding exactly `bytes`.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    // A failed ASSERT here returns from this helper only; the calling test keeps running.
    ASSERT_NE(INVALID_HANDLE_VALUE, file);
    DWORD written = 0;
    EXPECT_TRUE(WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
    // The time is set after the write, through the same handle, so the file keeps the old write
    // time even though its bytes are new.
    if (keepTime)
    {
        EXPECT_TRUE(SetFileTime(file, nullptr, nullptr, keepTime));
    }
    CloseHandle(file);
}

// The bytes this program writes for text: the mark FF FE and UTF-16LE.
std::string EncodedText(const std::wstring& text)
{
    // Two mark bytes, then the raw bytes of each wchar_t. For L"ab" that is FF FE 61 00 62 00, six
    // bytes, which is what the tests compare against the file.
    return std::string("\xFF\xFE", 2) +
           std::string(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t));
}

// The file calls of a write, with another program writing the file after the new content is written
// beside it and before it is moved over.
class COtherWriterDuringFlush : public IFileWriteCalls
{
public:
    // Installing itself and restoring the previous calls ties the interception to this object's
    // scope. Copying is deleted so the restore happens only once.
    COtherWriterDuringFlush(std::wstring path, std::string bytes) : m_path(std::move(path)), m_bytes(std::move(bytes))
    {
        m_previous = SetFileWriteCalls(this);
    }
    ~COtherWriterDuringFlush() { SetFileWriteCalls(m_previous); }
    COtherWriterDuringFlush(const COtherWriterDuringFlush&) = delete;
    COtherWriterDuringFlush& operator=(const COtherWriterDuringFlush&) = delete;

    HANDLE CreateNewFile(const wchar_t* path) override
    {
        // CREATE_NEW with no sharing fails when the path already exists.
        return CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    }
    bool WriteBytes(HANDLE file, const void* data, DWORD bytes) override
    {
        DWORD written = 0;
        // A short write counts as a failure, not only a failed call.
        return WriteFile(file, data, bytes, &written, nullptr) && written == bytes;
    }
    bool FlushFile(HANDLE file) override
    {
        // The other program writes at flush time. The new content is already written beside the
        // file and the move has not happened yet, so the move that follows would replace what it
        // just wrote.
        WriteAsAnotherProgram(m_path, m_bytes);
        return FlushFileBuffers(file) != FALSE;
    }
    bool MoveFile(const wchar_t* from, const wchar_t* to, bool replace) override
    {
        // The replace flag decides whether an existing target may be overwritten. Write-through
        // makes the call return only once the move is flushed.
        return MoveFileExW(from, to, MOVEFILE_WRITE_THROUGH | (replace ? MOVEFILE_REPLACE_EXISTING : 0)) != FALSE;
    }

private:
    std::wstring m_path;
    std::string m_bytes;
    IFileWriteCalls* m_previous = nullptr;
};

struct Step
{
    // The order matters. KindName indexes its table by these values, StepTally walks Read through
    // OtherDuringWrite, and the generator reaches the four Other kinds by offset from
    // OtherSameSizeSameTime.
    enum Kind
    {
        Read,
        Write,
        SetAside,
        OtherSameSizeSameTime,
        OtherBytes,
        OtherRemoves,
        OtherDuringWrite,
    } kind;
    // It also varies the bytes of the other program's writes and the flipped bit.
    int value; // which text
};

const char* KindName(Step::Kind kind)
{
    // The names are in enum order, because the value indexes this table directly.
    static const char* const names[] = {"read",
                                        "write",
                                        "set aside",
                                        "another program writes as many bytes at the same time",
                                        "another program writes other bytes",
                                        "another program removes it",
                                        "another program writes while it is written"};
    return names[kind];
}

ActionTally StepTally()
{
    // Every kind is declared, so Finish fails the run if any kind is never applied.
    std::vector<std::string> kinds;
    for (int kind = Step::Read; kind <= Step::OtherDuringWrite; ++kind)
        kinds.push_back(KindName(static_cast<Step::Kind>(kind)));
    return ActionTally(kinds);
}

std::wstring TextOf(int value)
{
    // For 10 this gives {"n":10,"text":"aaa"}, since 10 % 7 is 3. Successive writes therefore
    // differ in size as well as content.
    return L"{\"n\":" + std::to_wstring(value) + L",\"text\":\"" + std::wstring(static_cast<size_t>(value % 7), L'a') +
           L"\"}";
}

std::string Describe(const std::vector<Step>& steps)
{
    std::string text;
    // For example "read 5, write 12, ", with a trailing separator.
    for (const Step& step : steps)
        text += std::string(KindName(step.kind)) + " " + std::to_string(step.value) + ", ";
    return text;
}

// One sequence on a fresh file: what this program last saw of it (as the test knows it), checked
// against what the file holds after every step.
class CSequence
{
public:
    // m_folder, m_path, m_disk and m_file are constructed in declaration order. This lets m_path
    // use the folder and m_file hold the store built just before it.
    CSequence() : m_path(m_folder.Path(L"settings.json")), m_disk(m_path.c_str(), kMaxBytes), m_file(m_disk)
    {
    }

    bool CanApply(const Step& step) const
    {
        // The same-size change flips the last byte, so it needs a non-empty file. A removal needs
        // a file. The write during flush is only tried when a plain write would go ahead, so that
        // only the interference can refuse it.
        switch (step.kind)
        {
        case Step::OtherSameSizeSameTime:
            return Exists(m_path) && !ReadBytes(m_path).empty();
        case Step::OtherRemoves:
            return Exists(m_path);
        case Step::OtherDuringWrite:
            return AsSeen();
        default:
            return true;
        }
    }

    // What went wrong at the step; empty when it held.
    std::string Apply(const Step& step)
    {
        switch (step.kind)
        {
        case Step::Read:
            return Read();
        case Step::Write:
            return Write(TextOf(step.value));
        case Step::SetAside:
            return SetAside();
        case Step::OtherSameSizeSameTime:
        {
            // The write time is captured before the bytes are read and rewritten, so it can be put
            // back afterwards.
            WIN32_FILE_ATTRIBUTE_DATA before = {};
            GetFileAttributesExW(m_path.c_str(), GetFileExInfoStandard, &before);
            std::string bytes = ReadBytes(m_path);
            // The XOR mask is 1 to 64 and never 0, so the byte always changes. For value 130: 130
            // % 64 is 2, so the mask is 3. The size and write time stay as they were.
            bytes.back() = static_cast<char>(bytes.back() ^ (1 + step.value % 64));
            WriteAsAnotherProgram(m_path, bytes, &before.ftLastWriteTime);
            return std::string();
        }
        case Step::OtherBytes:
            WriteAsAnotherProgram(m_path, EncodedText(L"[\"another program's\"," + std::to_wstring(step.value) + L"]"));
            return std::string();
        case Step::OtherRemoves:
            return DeleteFileW(m_path.c_str()) ? std::string() : "the file could not be removed";
        case Step::OtherDuringWrite:
        {
            const std::string other = EncodedText(L"[\"written meanwhile\"," + std::to_wstring(step.value) + L"]");
            {
                // The writer's scope ends before the file is read back, so ReadBytes goes through
                // no interception.
                COtherWriterDuringFlush writer(m_path, other);
                if (m_file.Write(TextOf(step.value).c_str()) == SeenFileChange::Done)
                    return "the file was written over what another program wrote while it was written";
            }
            // After a refused write, nothing of the file counts as seen until the next read.
            m_seenKnown = false;
            return ReadBytes(m_path) == other ? LeftBehind() : "what another program wrote meanwhile is gone";
        }
        }
        return std::string();
    }

private:
    std::string Read()
    {
        CMyString text;
        const FileReadResult read = m_file.Read(text);
        // The seen state is taken from the disk after the read, not from the text returned. Any
        // read attempt makes it known.
        m_seenKnown = true;
        m_seenExists = Exists(m_path);
        m_seen = ReadBytes(m_path);
        // A missing or empty file may read as something other than Read; only an existing
        // non-empty file must read as Read.
        if (m_seenExists && !m_seen.empty() && read != FileReadResult::Read)
            return "a file there was not read";
        return std::string();
    }

    // Whether the file holds what this program last saw of it.
    bool AsSeen() const
    {
        // False before any read. Presence must match what was seen, and bytes are compared only
        // when the file was seen to exist.
        return m_seenKnown && Exists(m_path) == m_seenExists && (!m_seenExists || ReadBytes(m_path) == m_seen);
    }

    std::string Write(const std::wstring& text)
    {
        // These are captured before the write, so a refused write can be checked to have left the
        // file exactly as it was.
        const bool asSeen = AsSeen();
        const bool existed = Exists(m_path);
        const std::string before = ReadBytes(m_path);
        const SeenFileChange change = m_file.Write(text.c_str());
        // The outcome must follow AsSeen both ways: done when the file is as seen, refused when it
        // is not.
        if (asSeen != (change == SeenFileChange::Done))
            return asSeen ? "a file that holds what was seen was not written" : "a file that changed was written over";
        if (!asSeen)
        {
            m_seenKnown = false;
            if (Exists(m_path) != existed || ReadBytes(m_path) != before)
                return "a file that changed was touched";
            return LeftBehind();
        }
        // After a done write, what was seen is the encoded text. The file must hold exactly those
        // bytes.
        m_seenExists = true;
        m_seen = EncodedText(text);
        return ReadBytes(m_path) == m_seen ? LeftBehind() : "the file does not hold what was written";
    }

    std::string SetAside()
    {
        // There is nothing to set aside when the file was seen to be missing, even if it is as
        // seen.
        const bool expected = AsSeen() && m_seenExists;
        const std::string before = ReadBytes(m_path);
        const bool done = m_file.SetAside();
        if (done != expected)
            return expected ? "a file that holds what was read was not set aside" : "a file that changed was set aside";
        if (!done)
        {
            // A refusal with the file still as seen (seen missing and still missing) keeps the
            // seen state known.
            if (!AsSeen())
                m_seenKnown = false;
            return ReadBytes(m_path) == before ? std::string() : "a file that was not set aside changed";
        }
        m_seenExists = false;
        // Earlier set-asides may have left other .corrupt files, so the match is by the bytes just
        // set aside, and the original path must then be gone.
        for (const auto& entry : std::filesystem::directory_iterator(m_folder.Path()))
        {
            if (entry.path().filename().wstring().find(L".corrupt") != std::wstring::npos &&
                ReadBytes(entry.path().wstring()) == before)
                return Exists(m_path) ? "the file is still there" : std::string();
        }
        return "what was set aside is not kept";
    }

    // Temporary files left beside the file.
    std::string LeftBehind() const
    {
        // Any .tmp entry in the folder fails the step, whichever write left it.
        for (const auto& entry : std::filesystem::directory_iterator(m_folder.Path()))
        {
            if (entry.path().extension() == L".tmp")
                return "a temporary file was left behind";
        }
        return std::string();
    }

    testing_support::CScratchFolder m_folder{L"seenfile"};
    std::wstring m_path;
    CDiskFileStore m_disk;
    CSeenFile m_file;
    // False until the first read, and again after any refused change.
    bool m_seenKnown = false;
    bool m_seenExists = false;
    std::string m_seen;
};

struct Outcome
{
    // False when a replayed step cannot be applied. Shrinking drops steps, which can leave a later
    // step with no file to act on.
    bool applicable = true;
    std::string problem;
};

// Replays the steps on a fresh folder and file, so each shrink candidate starts from nothing.
Outcome RunSteps(const std::vector<Step>& steps)
{
    CSequence sequence;
    for (const Step& step : steps)
    {
        if (!sequence.CanApply(step))
            return {false, std::string("cannot apply ") + KindName(step.kind)};
        const std::string problem = sequence.Apply(step);
        if (!problem.empty())
            return {true, std::string("at ") + KindName(step.kind) + ": " + problem};
    }
    return {};
}

constexpr unsigned kFirstSeed = 7001;
constexpr unsigned kCiCases = 100;

TEST(SeenFileTest, AFileIsWrittenOverOrSetAsideOnlyWhileItHoldsWhatWasLastReadOrWritten)
{
    ActionTally all = StepTally();
    // The seeds come from PropertySeeds, starting at kFirstSeed, with kCiCases as its count
    // argument.
    for (const unsigned seed : testing_support::PropertySeeds(kFirstSeed, kCiCases))
    {
        std::mt19937 random(seed);
        const auto below = [&random](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
        ActionTally tally = all.Empty();
        CSequence sequence;
        std::vector<Step> steps;
        std::string problem;
        // Between 2 and 13 steps.
        const int count = 2 + below(12);
        while (static_cast<int>(steps.size()) < count && problem.empty())
        {
            // Rolls 0–2 read, 3–5 write, 6 set aside, and 7–11 are the other program. (roll - 7) %
            // 4 sends both 7 and 11 to OtherSameSizeSameTime, so that kind gets 2 of 12 rolls.
            const int roll = below(12);
            const Step::Kind kind = roll < 3   ? Step::Read
                                    : roll < 6 ? Step::Write
                                    : roll < 7 ? Step::SetAside
                                               : static_cast<Step::Kind>(Step::OtherSameSizeSameTime + (roll - 7) % 4);
            const Step step{kind, below(1000)};
            // A step that cannot apply is drawn again; it is neither recorded nor counted.
            if (!sequence.CanApply(step))
                continue;
            steps.push_back(step);
            problem = sequence.Apply(step);
            // The failing step is counted too, since it was applied.
            tally.Applied(KindName(kind));
        }
        // Only the generated case goes into the run's tally, not the replays made while shrinking.
        all.Add(tally);
        if (problem.empty())
            continue;
        // A candidate still fails only when every step applies and some step reports a problem.
        const std::vector<Step> smallest = testing_support::ShrinkSteps(steps, [](const std::vector<Step>& candidate) {
            const Outcome outcome = RunSteps(candidate);
            return outcome.applicable && !outcome.problem.empty();
        });
        ADD_FAILURE() << "seed " << seed << ": " << problem << " (" << tally.Describe() << ")\n  smallest: "
                      << Describe(smallest) << RunSteps(smallest).problem << "\n  generated: " << Describe(steps);
    }
    all.Finish("SeenFileTest.AFileIsWrittenOverOrSetAsideOnlyWhileItHoldsWhatWasLastReadOrWritten");
}

TEST(SeenFileTest, AFileHeldSoThatItCannotBeReadIsNeitherWrittenOverNorSetAside)
{
    for (const auto& mode : testing_support::kFileHolderModes)
    {
        SCOPED_TRACE(mode.name);
        testing_support::CScratchFolder folder(L"seenheld");
        const std::wstring path = folder.Path(L"settings.json");
        // Content that is not JSON still reads as Read, which the assertion below relies on.
        WriteAsAnotherProgram(path, "not json");
        CDiskFileStore disk(path.c_str(), kMaxBytes);
        CSeenFile file(disk);
        CMyString text;
        ASSERT_EQ(FileReadResult::Read, file.Read(text));
        testing_support::CFileHolder holder(path, mode);
        ASSERT_TRUE(holder.IsHolding());
        // Modes that leave the file readable skip the refusals and go straight to release.
        if (!mode.readable)
        {
            EXPECT_FALSE(file.SetAside());
            EXPECT_NE(SeenFileChange::Done, file.Write(L"{}"));
            EXPECT_EQ(FileReadResult::Unreadable, file.Read(text));
            // A read that found the file unreadable leaves nothing seen, so the write is still
            // refused.
            EXPECT_NE(SeenFileChange::Done, file.Write(L"{}")) << "nothing was seen of a file that cannot be read";
        }
        holder.Release();
        // The held file kept its bytes and was never set aside.
        EXPECT_EQ("not json", ReadBytes(path));
        EXPECT_FALSE(Exists(path + L".corrupt"));
        EXPECT_EQ(FileReadResult::Read, file.Read(text));
        EXPECT_EQ(SeenFileChange::Done, file.Write(L"{}")) << "read again once let go";
    }
}

} // namespace
