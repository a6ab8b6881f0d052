// "userSetting.json" while another program holds it: the state the replies made is never replaced by
// what the file held before, the state is saved once the file can be read and replaced, and content
// found bad is set aside before anything is written over it, or else left where it is.
//
// A property over generated sessions (starts, profile and conference-list replies, another program
// holding the file with each sharing mode or a lock, letting it go, saves) through the component state
// with a model of the file in place of the disk, so that many orders run quickly. CI runs kCiSessions
// sessions from seed kFirstSeed; more by hand with OV_PROPERTY_SEEDS=<count>, one failure again with
// OV_PROPERTY_SEED=<seed> (testing/PropertySeeds.h). A failure prints its seed and the smallest session
// found that still fails. The measured sessions, through the user-profile object and the file on disk
// held by a real second process, are a table in component_state_test.cpp
// (UserProfileObjectTest.HeldSettingsFileSessionsKeepTheNewestState).
#include "SettingReplies.h"
#include "scheduler/GlobalInfo.h"
#include "scheduler/UserSettingFile.h"
#include "records/JsonText.h"
#include "testing/FileHolder.h"
#include "testing/PropertySeeds.h"

#include <gtest/gtest.h>

#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace
{

using scheduler_testing::PacReply;
using scheduler_testing::ProfileReply;
using scheduler_testing::SettingText;
using testing_support::FileHolderMode;
using testing_support::kFileHolderModes;

// The users whose profiles the replies bring, and the conference lists.
const char* const kUsers[] = {"ann-1", "bo-2", "cy-3"};
const char* const kLists[] = {"Ann's conference", "Bo's conference", "the team's conference"};
constexpr int kRefusedProfile = 3; // a reply the profile check refuses
constexpr int kUnusableList = 3;   // a reply that is no conference list: the held one is dropped

CMyString ProfileOf(int user)
{
    return user == kRefusedProfile ? CMyString(L"{}") : ProfileReply(kUsers[user]);
}

CMyString ListOf(int list)
{
    return list == kUnusableList ? CMyString(L"not base64 !") : PacReply(kLists[list]);
}

// The file a session starts with.
struct InitialFile
{
    const char* name;
    enum Kind
    {
        Absent,
        Good,
        Bad,
        TooLarge,
    } kind;
    CMyString text;
    bool hasProfile;
    CMyString profile;
    bool hasPac;
    CMyString pac;
};

std::vector<InitialFile> InitialFiles()
{
    const CMyString ann = ProfileReply(kUsers[0]);
    const CMyString list = PacReply(kLists[0]);
    return {
        {"no file", InitialFile::Absent, {}, false, {}, false, {}},
        {"Ann's profile and list", InitialFile::Good, SettingText(ann, list), true, ann, true, list},
        {"a profile alone", InitialFile::Good, L"{\"profile\":\"{\\\"roomMeetingId\\\":9}\"}", true,
         L"{\"roomMeetingId\":9}", false, {}},
        {"a cut file", InitialFile::Bad, L"{\"pac\":\"\",\"profile\":\"{\\\"roomMee", false, {}, false, {}},
        {"a refused profile", InitialFile::Bad, L"{\"profile\":\"{}\"}", false, {}, false, {}},
        {"a file too large", InitialFile::TooLarge, L"<too large>", false, {}, false, {}},
    };
}

// "userSetting.json" and the names it is set aside under, as the system treats a file another program
// has open: reading needs the holder's read sharing and no lock; moving the file aside or over it needs
// its delete sharing (and a save never replaces a file that cannot be read now). A holder keeps the
// file it opened: once that is moved aside or replaced, the name is free. (Wine refuses to move a
// file over one that is open at all; a refused save is only a later one, which the rule allows for.)
class CModelSettingFile : public IUserSettingFileAccess
{
public:
    explicit CModelSettingFile(const InitialFile& initial)
        : m_exists(initial.kind != InitialFile::Absent), m_tooLarge(initial.kind == InitialFile::TooLarge),
          m_text(initial.text)
    {
    }

    FileReadResult Read(CMyString& text) override
    {
        text.Empty();
        if (!m_exists)
            return FileReadResult::Absent;
        if (!IsReadable())
            return FileReadResult::Unreadable;
        if (m_tooLarge)
            return FileReadResult::TooLarge;
        text = m_text;
        return FileReadResult::Read;
    }
    bool SetAside() override
    {
        if (!m_exists || !MayMove())
            return false;
        m_aside.push_back(m_text);
        m_exists = false;
        m_holder = nullptr;
        return true;
    }
    bool Replace(const CMyString& text) override
    {
        if (m_exists && (!IsReadable() || !MayMove()))
            return false;
        m_exists = true;
        m_tooLarge = false;
        m_text = text;
        m_holder = nullptr;
        return true;
    }

    // Another program opens the file (nothing when there is none, or it is held already) and lets go.
    void Hold(const FileHolderMode& mode)
    {
        if (m_exists && !m_holder)
            m_holder = &mode;
    }
    void Release() { m_holder = nullptr; }

    bool IsReadable() const
    {
        return m_exists && (!m_holder || ((m_holder->share & FILE_SHARE_READ) && !m_holder->lock));
    }
    // Whether a save may replace the file now.
    bool IsWritable() const { return !m_exists || (IsReadable() && MayMove()); }

    bool Exists() const { return m_exists; }
    const CMyString& GetText() const { return m_text; }
    const std::vector<CMyString>& GetAside() const { return m_aside; }

private:
    bool MayMove() const { return !m_holder || (m_holder->share & FILE_SHARE_DELETE); }

    bool m_exists;
    bool m_tooLarge;
    CMyString m_text;
    const FileHolderMode* m_holder = nullptr;
    std::vector<CMyString> m_aside;
};

// What the state must hold: the replies in their order over what the file held, where the file's
// content counts only when it could be read at a start, a save or a reply no later than the first
// reply (a reply is newer than anything in the file). A different user's profile drops the list held.
class CNewestState
{
public:
    explicit CNewestState(const InitialFile& initial) : m_initial(initial) {}

    // The state looked at the file (at a start, a save or a reply) while it was readable or not.
    void Look(bool readable)
    {
        if (m_replied || m_fileTaken || !readable || m_initial.kind != InitialFile::Good)
            return;
        m_fileTaken = true;
        if (m_initial.hasProfile)
            m_profile = m_initial.profile;
        if (m_initial.hasPac)
            m_pac = m_initial.pac;
    }
    void Profile(const CMyString& profile)
    {
        m_replied = true;
        if (!m_profile.IsEmpty() && profile != m_profile)
            m_pac.Empty();
        m_profile = profile;
    }
    void Pac(int list)
    {
        m_replied = true;
        m_pac = list == kUnusableList ? CMyString() : ListOf(list);
    }

    const CMyString& GetProfile() const { return m_profile; }
    const CMyString& GetPac() const { return m_pac; }

private:
    const InitialFile& m_initial;
    bool m_replied = false;
    bool m_fileTaken = false;
    CMyString m_profile;
    CMyString m_pac;
};

struct Step
{
    enum Kind
    {
        Start,
        Profile,
        Pac,
        Hold,
        Release,
        Save,
    } kind;
    int value; // the user, the list or the holder's mode
};

std::string Describe(const Step& step)
{
    switch (step.kind)
    {
    case Step::Start:
        return "start";
    case Step::Profile:
        return step.value == kRefusedProfile ? "refused profile" : std::string("profile of ") + kUsers[step.value];
    case Step::Pac:
        return step.value == kUnusableList ? "unusable list" : std::string("list \"") + kLists[step.value] + "\"";
    case Step::Hold:
        return std::string("held (") + kFileHolderModes[step.value].name + ")";
    case Step::Release:
        return "let go";
    default:
        return "save";
    }
}

struct Session
{
    size_t initial;
    std::vector<Step> steps;
};

std::string Describe(const std::vector<InitialFile>& files, const Session& session)
{
    std::string text = std::string("file: ") + files[session.initial].name + "; steps:";
    for (const Step& step : session.steps)
        text += " " + Describe(step) + ",";
    return text + " let go, save";
}

Session GenerateSession(unsigned seed, size_t initialFiles)
{
    std::mt19937 random(seed);
    const auto below = [&random](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
    Session session{static_cast<size_t>(below(static_cast<int>(initialFiles))), {}};
    // Half the sessions start with the file held.
    if (below(2) == 0)
        session.steps.push_back({Step::Hold, below(static_cast<int>(std::size(kFileHolderModes)))});
    session.steps.push_back({Step::Start, 0});
    const int steps = 2 + below(24);
    for (int i = 0; i < steps; ++i)
    {
        const int roll = below(20);
        if (roll < 4)
            session.steps.push_back({Step::Profile, below(4)});
        else if (roll < 8)
            session.steps.push_back({Step::Pac, below(4)});
        else if (roll < 12)
            session.steps.push_back({Step::Hold, below(static_cast<int>(std::size(kFileHolderModes)))});
        else if (roll < 15)
            session.steps.push_back({Step::Release, 0});
        else if (roll < 18)
            session.steps.push_back({Step::Save, 0});
        else
            session.steps.push_back({Step::Start, 0});
    }
    return session;
}

// Runs a session, then lets the file go and saves once more; what went wrong first, empty when
// nothing did.
class CSessionRun
{
public:
    explicit CSessionRun(const InitialFile& initial) : m_initial(initial), m_file(initial), m_newest(initial)
    {
        m_state.SetUserSettingFileAccess(&m_file);
    }

    std::string Run(const std::vector<Step>& steps)
    {
        std::string problem;
        for (size_t i = 0; i < steps.size() && problem.empty(); ++i)
            problem = Take(steps[i]);
        if (problem.empty())
            problem = Take({Step::Release, 0});
        if (problem.empty())
            problem = Take({Step::Save, 0});
        return problem;
    }

private:
    std::string Take(const Step& step)
    {
        const std::string problem = Apply(step);
        if (!problem.empty())
            return "at " + Describe(step) + ": " + problem;
        const std::string held = CheckHeld();
        return held.empty() ? std::string() : "after " + Describe(step) + ": " + held;
    }

    std::string Apply(const Step& step)
    {
        switch (step.kind)
        {
        case Step::Start:
            m_newest.Look(m_file.IsReadable());
            m_state.LoadUserSetting();
            break;
        case Step::Profile:
            if (step.value == kRefusedProfile)
            {
                if (m_state.SetProfile(ProfileOf(step.value)))
                    return "a refused profile was taken";
                break;
            }
            m_newest.Look(m_file.IsReadable());
            m_newest.Profile(ProfileOf(step.value));
            m_state.SetProfile(ProfileOf(step.value));
            break;
        case Step::Pac:
            m_newest.Look(m_file.IsReadable());
            m_newest.Pac(step.value);
            m_state.SetPacList(ListOf(step.value));
            break;
        case Step::Hold:
            m_file.Hold(kFileHolderModes[step.value]);
            break;
        case Step::Release:
            m_file.Release();
            break;
        case Step::Save:
            return Save();
        }
        return std::string();
    }

    std::string Save()
    {
        const bool writable = m_file.IsWritable();
        const bool existed = m_file.Exists();
        const CMyString before = m_file.GetText();
        const size_t asideBefore = m_file.GetAside().size();
        m_newest.Look(m_file.IsReadable());
        m_state.SaveUserSetting();
        if (!writable)
        {
            if (m_file.Exists() != existed || m_file.GetText() != before || m_file.GetAside().size() != asideBefore)
                return "a file that could not be replaced was changed";
            return std::string();
        }
        const std::string saved = SavedProblem();
        if (!saved.empty() && m_file.Exists() == existed && m_file.GetText() == before)
            return "a file that could be replaced was not written";
        return saved;
    }

    // Whether the file holds the newest state.
    std::string SavedProblem() const
    {
        Json::Value saved;
        CMyString profile;
        CMyString pac;
        if (!m_file.Exists() || !ParseJsonDocument(m_file.GetText(), saved) || !saved.isObject() ||
            !ReadString(saved["profile"], profile) || !ReadString(saved["pac"], pac))
            return "the file holds no settings";
        if (profile != m_newest.GetProfile())
            return "the saved profile is not the newest";
        if (pac != m_newest.GetPac())
            return "the saved conference list is not the newest";
        return std::string();
    }

    // What holds after every step: the state is the newest; content read as bad is never lost and only
    // such content is ever set aside.
    std::string CheckHeld() const
    {
        if (m_state.GetProfileText() != m_newest.GetProfile())
            return "the held profile is not the newest";
        if (m_state.GetPacText() != m_newest.GetPac())
            return "the held conference list is not the newest";
        const bool bad = m_initial.kind == InitialFile::Bad || m_initial.kind == InitialFile::TooLarge;
        const std::vector<CMyString>& aside = m_file.GetAside();
        if (!bad && !aside.empty())
            return "content that was no bad content was set aside";
        if (aside.size() > 1 || (aside.size() == 1 && aside[0] != m_initial.text))
            return "something else than the bad file was set aside";
        const bool inPlace = m_file.Exists() && m_file.GetText() == m_initial.text;
        if (bad && !inPlace && aside.empty())
            return "the bad file was lost";
        return std::string();
    }

    const InitialFile& m_initial;
    CModelSettingFile m_file;
    CNewestState m_newest;
    CGlobalInfo m_state;
};

std::string RunSession(const InitialFile& initial, const std::vector<Step>& steps)
{
    CSessionRun run(initial);
    return run.Run(steps);
}

constexpr unsigned kFirstSeed = 5001;
constexpr unsigned kCiSessions = 400;

TEST(UserSettingFileTest, SessionsKeepTheNewestStateAndEveryBadFile)
{
    const std::vector<InitialFile> files = InitialFiles();
    for (const unsigned seed : testing_support::PropertySeeds(kFirstSeed, kCiSessions))
    {
        const Session session = GenerateSession(seed, files.size());
        const InitialFile& initial = files[session.initial];
        if (RunSession(initial, session.steps).empty())
            continue;
        Session smallest = session;
        smallest.steps = testing_support::ShrinkSteps(
            session.steps, [&initial](const std::vector<Step>& steps) { return !RunSession(initial, steps).empty(); });
        ADD_FAILURE() << "seed " << seed << ": " << RunSession(initial, smallest.steps)
                      << "\n  smallest session: " << Describe(files, smallest)
                      << "\n  generated session: " << Describe(files, session);
    }
}

} // namespace
