// "userSetting.json" while other programs hold it and write it: the state the replies made is never
// replaced by what the file held before, the state is saved once the file can be read and replaced,
// content found bad is set aside before anything is written over it (or else left where it is), and
// what another program wrote is never lost unseen: it is taken, set aside whole, or left in place, or
// written over by a newer state only after the state read it. A file that cannot be read now is
// neither set aside nor written over.
//
// A property over generated sessions (starts, profile and conference-list replies, another program
// holding the file with each sharing mode or a lock, letting it go, another program writing a cut
// file, other valid settings, content of the same size, or a file it then keeps from being read, and
// saves) through the component state with a model of the file in place of the disk, so that many
// orders run quickly. Each step is drawn from those that can be applied to the model as it is then;
// a step that cannot be applied when a failing session is replayed smaller makes that smaller session
// no candidate. CI runs kCiSessions sessions from seed kFirstSeed; more by hand with
// OV_PROPERTY_SEEDS=<count>, one failure again with OV_PROPERTY_SEED=<seed> (testing/PropertySeeds.h).
// A failure prints its seed, the steps applied by kind and the smallest session found that still
// fails. The measured sessions, through the user-profile object and the file on disk held by a real
// second process, are a table in component_state_test.cpp
// (UserProfileObjectTest.HeldSettingsFileSessionsKeepTheNewestState).
#include "SettingReplies.h"
#include "scheduler/GlobalInfo.h"
#include "scheduler/UserSettingFile.h"
#include "records/JsonText.h"
#include "testing/ActionTally.h"
#include "testing/FileHolder.h"
#include "testing/PropertySeeds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace
{

using scheduler_testing::PacReply;
using scheduler_testing::ProfileReply;
using scheduler_testing::SettingText;
using testing_support::ActionTally;
using testing_support::FileHolderMode;
using testing_support::kFileHolderModes;

// The users whose profiles the replies bring, and the conference lists.
const char* const kUsers[] = {"ann-1", "bo-2", "cy-3"};
const char* const kLists[] = {"Ann's conference", "Bo's conference", "the team's conference"};
constexpr int kRefusedProfile = 3; // a reply the profile check refuses
constexpr int kUnusableList = 3;   // a reply that is no conference list: the held one is dropped
constexpr size_t kNoSharing = 0;   // kFileHolderModes: a holder that shares nothing

CMyString ProfileOf(int user)
{
    return user == kRefusedProfile ? CMyString(L"{}") : ProfileReply(kUsers[user]);
}

CMyString ListOf(int list)
{
    return list == kUnusableList ? CMyString(L"not base64 !") : PacReply(kLists[list]);
}

// What the file holds, and what the state is to take of it when it is good.
struct Content
{
    CMyString text;
    bool good = false;
    bool tooLarge = false;
    bool hasProfile = false;
    CMyString profile;
    bool hasPac = false;
    CMyString pac;

    static Content Good(const CMyString& profile, const CMyString& pac)
    {
        return {SettingText(profile, pac), true, false, true, profile, true, pac};
    }
    static Content Bad(const CMyString& text) { return {text, false, false, false, {}, false, {}}; }
};

// The file a session starts with.
struct InitialFile
{
    const char* name;
    bool exists;
    Content content;
};

std::vector<InitialFile> InitialFiles()
{
    const CMyString ann = ProfileReply(kUsers[0]);
    const CMyString list = PacReply(kLists[0]);
    return {
        {"no file", false, {}},
        {"Ann's profile and list", true, Content::Good(ann, list)},
        {"a profile alone", true,
         {L"{\"profile\":\"{\\\"roomMeetingId\\\":9}\"}", true, false, true, L"{\"roomMeetingId\":9}", false, {}}},
        {"a cut file", true, Content::Bad(L"{\"pac\":\"\",\"profile\":\"{\\\"roomMee")},
        {"a refused profile", true, Content::Bad(L"{\"profile\":\"{}\"}")},
        {"a file too large", true, {L"<too large>", false, true, false, {}, false, {}}},
    };
}

// Another program's settings for a user: that user's profile and list.
Content OtherSettings(int user)
{
    return Content::Good(ProfileOf(user), ListOf(user));
}

// The first half of another program's settings, as a write cut short leaves them.
Content CutSettings(int user)
{
    const CMyString whole = OtherSettings(user).text;
    return Content::Bad(whole.Left(whole.GetLength() / 2));
}

// Content of the same size as content, with other bytes: the profile's meeting number with another
// last digit (good content stays good), or else another last character (which leaves no JSON).
Content SameSizeAs(const Content& content)
{
    std::wstring text = content.text.GetString();
    std::wstring profile = content.profile.GetString();
    const std::wstring inText = L"roomMeetingId\\\":";
    const std::wstring inProfile = L"roomMeetingId\":";
    const size_t atText = text.find(inText);
    const size_t atProfile = profile.find(inProfile);
    if (content.good && atText != std::wstring::npos && atProfile != std::wstring::npos)
    {
        const size_t first = atText + inText.size();
        size_t end = first;
        while (end < text.size() && iswdigit(text[end]))
            ++end;
        const std::wstring oldDigits = text.substr(first, end - first);
        std::wstring newDigits = oldDigits;
        newDigits.back() = static_cast<wchar_t>(L'0' + (newDigits.back() - L'0' + 1) % 10);
        text.replace(first, oldDigits.size(), newDigits);
        profile.replace(atProfile + inProfile.size(), oldDigits.size(), newDigits);
        Content other = content;
        other.text = text.c_str();
        other.profile = profile.c_str();
        return other;
    }
    text.back() = text.back() == L'x' ? L'y' : L'x';
    return Content::Bad(text.c_str());
}

// What the state writes: its profile and list.
Content WrittenByState(const CMyString& text)
{
    Content content{text, true, false, false, {}, false, {}};
    Json::Value setting;
    if (ParseJsonDocument(text, setting) && setting.isObject())
    {
        content.hasProfile = ReadString(setting["profile"], content.profile);
        content.hasPac = ReadString(setting["pac"], content.pac);
    }
    return content;
}

// "userSetting.json" and the names it is set aside under, as the system treats a file other programs
// open and write: reading needs the holder's read sharing and no lock; moving the file aside or over
// it needs its delete sharing, a file that cannot be read now, and one that holds anything else than
// the state last saw of it, is neither replaced nor set aside (the check the disk makes right before
// the move). A holder keeps the file it opened: once that is moved aside or replaced, the name is
// free. (Wine refuses to move a file over one that is open at all; a refused save is only a later
// one, which the rule allows for.)
//
// It also notes what the rule forbids, whatever the state asked: content written over or set aside
// that the state never read as it is, bad content written over, good content set aside, a file that
// cannot be read now being asked to be replaced or set aside.
class CModelSettingFile : public ISeenFileStore
{
public:
    explicit CModelSettingFile(const InitialFile& initial) : m_exists(initial.exists), m_content(initial.content)
    {
    }

    FileReadResult Read(CMyString& text, CFileFingerprint& read) override
    {
        text.Empty();
        read = CFileFingerprint();
        if (m_exists && !IsReadable())
            return FileReadResult::Unreadable;
        read = Present();
        m_stateSawPresent = true;
        if (!m_exists)
            return FileReadResult::Absent;
        if (m_content.tooLarge)
            return FileReadResult::TooLarge;
        text = m_content.text;
        return FileReadResult::Read;
    }
    SeenFileChange SetAside(const CFileFingerprint& seen) override
    {
        if (!m_exists || !IsReadable() || !MayMove())
        {
            if (m_exists && !IsReadable())
                Forbidden("a file that cannot be read now was asked to be set aside");
            return SeenFileChange::Failed;
        }
        if (!seen.Matches(Present()))
            return SeenFileChange::NotAsSeen;
        if (m_content.good)
            Forbidden("good content was set aside");
        if (!m_stateSawPresent)
            Forbidden("content the state never read was set aside");
        m_aside.push_back(m_content.text);
        m_exists = false;
        m_holder = nullptr;
        return SeenFileChange::Done;
    }
    SeenFileChange Replace(const CMyString& text, const CFileFingerprint& seen, CFileFingerprint& written) override
    {
        if (m_exists && (!IsReadable() || !MayMove()))
        {
            if (!IsReadable())
                Forbidden("a file that cannot be read now was asked to be written over");
            return SeenFileChange::Failed;
        }
        if (!seen.Matches(Present()))
            return SeenFileChange::NotAsSeen;
        if (m_exists && !m_stateSawPresent)
            Forbidden("content the state never read was written over");
        if (m_exists && !m_content.good)
            Forbidden("bad content was written over");
        m_exists = true;
        m_content = WrittenByState(text);
        m_holder = nullptr;
        written = Present();
        return SeenFileChange::Done;
    }

    // Another program opens the file and, later, lets go.
    void Hold(const FileHolderMode& mode) { m_holder = &mode; }
    void Release() { m_holder = nullptr; }
    // Another program writes the file whole.
    void WriteAsAnotherProgram(const Content& content)
    {
        m_exists = true;
        m_content = content;
        m_stateSawPresent = false;
    }

    bool IsHeld() const { return m_holder != nullptr; }
    bool IsReadable() const
    {
        return m_exists && (!m_holder || ((m_holder->share & FILE_SHARE_READ) && !m_holder->lock));
    }
    // Whether a save may replace the file now.
    bool IsWritable() const { return !m_exists || (IsReadable() && MayMove()); }

    bool Exists() const { return m_exists; }
    const Content& GetContent() const { return m_content; }
    const std::vector<CMyString>& GetAside() const { return m_aside; }
    // What the rule forbids that happened first; empty when nothing did.
    const std::string& GetForbidden() const { return m_forbidden; }

private:
    bool MayMove() const { return !m_holder || (m_holder->share & FILE_SHARE_DELETE); }
    CFileFingerprint Present() const
    {
        if (!m_exists)
            return CFileFingerprint::Absent();
        if (m_content.tooLarge)
            return CFileFingerprint::LargerThan(16 * 1024 * 1024);
        return CFileFingerprint::OfBytes(m_content.text.GetString(), m_content.text.GetLength() * sizeof(wchar_t));
    }
    void Forbidden(const std::string& what)
    {
        if (m_forbidden.empty())
            m_forbidden = what;
    }

    bool m_exists;
    Content m_content;
    const FileHolderMode* m_holder = nullptr;
    std::vector<CMyString> m_aside;
    // Whether the state read (or wrote) what the file holds since another program last wrote it.
    bool m_stateSawPresent = false;
    std::string m_forbidden;
};

// What the state must hold: the replies in their order over what the file held. The state takes the
// file's good content whenever it looks at it (at a start, a save, or a reply) while no reply has
// changed it since the two were last in step (the file read into it, or the state written to it): a
// reply is newer than anything in the file. A different user's profile drops the list held.
class CNewestState
{
public:
    void Look(const CModelSettingFile& file)
    {
        if (m_ahead || !file.IsReadable() || !file.GetContent().good)
            return;
        const Content& content = file.GetContent();
        if (content.hasProfile)
            m_profile = content.profile;
        if (content.hasPac)
            m_pac = content.pac;
    }
    void Profile(const CMyString& profile)
    {
        m_ahead = true;
        if (!m_profile.IsEmpty() && profile != m_profile)
            m_pac.Empty();
        m_profile = profile;
    }
    void Pac(int list)
    {
        m_ahead = true;
        m_pac = list == kUnusableList ? CMyString() : ListOf(list);
    }
    // The state was written to the file.
    void Saved() { m_ahead = false; }

    const CMyString& GetProfile() const { return m_profile; }
    const CMyString& GetPac() const { return m_pac; }

private:
    bool m_ahead = false;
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
        OtherCut,
        OtherValid,
        OtherSameSize,
        OtherUnreadable,
    } kind;
    int value; // the user, the list or the holder's mode
};

// The kinds of step, as the tally names them.
const char* KindName(const Step& step)
{
    switch (step.kind)
    {
    case Step::Start:
        return "start";
    case Step::Profile:
        return step.value == kRefusedProfile ? "refused profile" : "profile reply";
    case Step::Pac:
        return step.value == kUnusableList ? "unusable list" : "list reply";
    case Step::Hold:
        return "held";
    case Step::Release:
        return "let go";
    case Step::Save:
        return "save";
    case Step::OtherCut:
        return "another program writes a cut file";
    case Step::OtherValid:
        return "another program writes other settings";
    case Step::OtherSameSize:
        return "another program writes as many bytes";
    default:
        return "another program writes and keeps it unreadable";
    }
}

ActionTally StepTally()
{
    return ActionTally({"start", "profile reply", "refused profile", "list reply", "unusable list", "held", "let go",
                        "save", "another program writes a cut file", "another program writes other settings",
                        "another program writes as many bytes", "another program writes and keeps it unreadable"});
}

std::string Describe(const Step& step)
{
    switch (step.kind)
    {
    case Step::Profile:
        return step.value == kRefusedProfile ? "refused profile" : std::string("profile of ") + kUsers[step.value];
    case Step::Pac:
        return step.value == kUnusableList ? "unusable list" : std::string("list \"") + kLists[step.value] + "\"";
    case Step::Hold:
        return std::string("held (") + kFileHolderModes[step.value].name + ")";
    case Step::OtherCut:
    case Step::OtherValid:
    case Step::OtherUnreadable:
        return std::string(KindName(step)) + " (" + kUsers[step.value] + ")";
    default:
        return KindName(step);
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

// A run of a session: each step applied to the model and the state, then the file let go and saved
// once more. What went wrong first is kept; a step that cannot be applied to the model as it is then
// ends the run as inapplicable.
class CSessionRun
{
public:
    explicit CSessionRun(const InitialFile& initial) : m_file(initial) { m_state.SetUserSettingFileAccess(&m_file); }

    // Whether the step can be applied to the model as it is now.
    bool CanApply(const Step& step) const
    {
        switch (step.kind)
        {
        case Step::Hold:
            return m_file.Exists() && !m_file.IsHeld();
        case Step::Release:
            return m_file.IsHeld();
        case Step::OtherCut:
        case Step::OtherValid:
        case Step::OtherUnreadable:
            return !m_file.IsHeld();
        case Step::OtherSameSize:
            return !m_file.IsHeld() && m_file.Exists() && !m_file.GetContent().tooLarge;
        default:
            return true;
        }
    }

    // Applies the step, which can be applied; false once something went wrong.
    bool Take(const Step& step)
    {
        const std::string problem = Apply(step);
        const std::string held = problem.empty() ? Held() : std::string();
        if (!problem.empty())
            m_problem = "at " + Describe(step) + ": " + problem;
        else if (!held.empty())
            m_problem = "after " + Describe(step) + ": " + held;
        return m_problem.empty();
    }

    // The last let-go and save.
    void Finish()
    {
        if (!m_problem.empty())
            return;
        m_file.Release();
        Take({Step::Save, 0});
    }

    const std::string& GetProblem() const { return m_problem; }

private:
    std::string Apply(const Step& step)
    {
        switch (step.kind)
        {
        case Step::Start:
            m_newest.Look(m_file);
            m_state.LoadUserSetting();
            break;
        case Step::Profile:
            if (step.value == kRefusedProfile)
                return m_state.SetProfile(ProfileOf(step.value)) ? "a refused profile was taken" : "";
            m_newest.Look(m_file);
            m_newest.Profile(ProfileOf(step.value));
            m_state.SetProfile(ProfileOf(step.value));
            break;
        case Step::Pac:
            m_newest.Look(m_file);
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
        case Step::OtherCut:
            Place(CutSettings(step.value));
            break;
        case Step::OtherValid:
            Place(OtherSettings(step.value));
            break;
        case Step::OtherSameSize:
            Place(SameSizeAs(m_file.GetContent()));
            break;
        case Step::OtherUnreadable:
            Place(OtherSettings(step.value));
            m_file.Hold(kFileHolderModes[kNoSharing]);
            break;
        }
        return std::string();
    }

    void Place(const Content& content) { m_file.WriteAsAnotherProgram(content); }

    std::string Save()
    {
        const bool writable = m_file.IsWritable();
        const bool existed = m_file.Exists();
        const CMyString before = m_file.GetContent().text;
        const size_t asideBefore = m_file.GetAside().size();
        m_newest.Look(m_file);
        m_state.SaveUserSetting();
        if (!writable)
        {
            if (m_file.Exists() != existed || m_file.GetContent().text != before ||
                m_file.GetAside().size() != asideBefore)
                return "a file that could not be replaced was changed";
            return std::string();
        }
        const std::string saved = SavedProblem();
        if (!saved.empty() && m_file.Exists() == existed && m_file.GetContent().text == before)
            return "a file that could be replaced was not written";
        m_newest.Saved();
        return saved;
    }

    // Whether the file holds the newest state.
    std::string SavedProblem() const
    {
        Json::Value saved;
        CMyString profile;
        CMyString pac;
        if (!m_file.Exists() || !ParseJsonDocument(m_file.GetContent().text, saved) || !saved.isObject() ||
            !ReadString(saved["profile"], profile) || !ReadString(saved["pac"], pac))
            return "the file holds no settings";
        if (profile != m_newest.GetProfile())
            return "the saved profile is not the newest";
        if (pac != m_newest.GetPac())
            return "the saved conference list is not the newest";
        return std::string();
    }

    // What holds after every step: the state is the newest, and the state did nothing the rule
    // forbids: what another program wrote (or the file held at first) left the file only set aside
    // whole as bad content, or written over as good content the state had read.
    std::string Held() const
    {
        if (m_state.GetProfileText() != m_newest.GetProfile())
            return "the held profile is not the newest";
        if (m_state.GetPacText() != m_newest.GetPac())
            return "the held conference list is not the newest";
        return m_file.GetForbidden();
    }

    CModelSettingFile m_file;
    CNewestState m_newest;
    CGlobalInfo m_state;
    std::string m_problem;
};

// What a replayed session came to: held, failed (the problem), or a step could not be applied.
struct Replay
{
    bool applicable = true;
    std::string problem;
};

Replay RunSession(const InitialFile& initial, const std::vector<Step>& steps)
{
    CSessionRun run(initial);
    for (const Step& step : steps)
    {
        if (!run.CanApply(step))
            return {false, "cannot apply " + Describe(step)};
        if (!run.Take(step))
            return {true, run.GetProblem()};
    }
    run.Finish();
    return {true, run.GetProblem()};
}

// A step drawn among those that can be applied to the run as it is.
Step DrawStep(const CSessionRun& run, const std::function<int(int)>& below)
{
    for (;;)
    {
        Step step{Step::Start, 0};
        const int roll = below(26);
        if (roll < 4)
            step = {Step::Profile, below(4)};
        else if (roll < 8)
            step = {Step::Pac, below(4)};
        else if (roll < 11)
            step = {Step::Hold, below(static_cast<int>(std::size(kFileHolderModes)))};
        else if (roll < 14)
            step = {Step::Release, 0};
        else if (roll < 17)
            step = {Step::Save, 0};
        else if (roll < 19)
            step = {Step::Start, 0};
        else if (roll < 21)
            step = {Step::OtherValid, below(3)};
        else if (roll < 23)
            step = {Step::OtherCut, below(3)};
        else if (roll < 25)
            step = {Step::OtherSameSize, 0};
        else
            step = {Step::OtherUnreadable, below(3)};
        if (run.CanApply(step))
            return step;
    }
}

// Generates a session step by step, applying each step as it is drawn; the steps applied are counted.
Session GenerateAndRun(unsigned seed, const std::vector<InitialFile>& files, ActionTally& tally, std::string& problem)
{
    std::mt19937 random(seed);
    const std::function<int(int)> below = [&random](int n) {
        return std::uniform_int_distribution<int>(0, n - 1)(random);
    };
    Session session{static_cast<size_t>(below(static_cast<int>(files.size()))), {}};
    CSessionRun run(files[session.initial]);
    const auto apply = [&](const Step& step) {
        session.steps.push_back(step);
        run.Take(step);
        tally.Applied(KindName(step));
    };
    // Half the sessions start with the file held.
    const Step hold{Step::Hold, below(static_cast<int>(std::size(kFileHolderModes)))};
    if (below(2) == 0 && run.CanApply(hold))
        apply(hold);
    apply({Step::Start, 0});
    const int steps = 2 + below(24);
    for (int i = 0; i < steps && run.GetProblem().empty(); ++i)
        apply(DrawStep(run, below));
    run.Finish();
    problem = run.GetProblem();
    return session;
}

constexpr unsigned kFirstSeed = 5001;
constexpr unsigned kCiSessions = 600;

TEST(UserSettingFileTest, SessionsKeepTheNewestStateAndEverythingAnotherProgramWrote)
{
    const std::vector<InitialFile> files = InitialFiles();
    ActionTally all = StepTally();
    for (const unsigned seed : testing_support::PropertySeeds(kFirstSeed, kCiSessions))
    {
        ActionTally tally = all.Empty();
        std::string problem;
        const Session session = GenerateAndRun(seed, files, tally, problem);
        all.Add(tally);
        if (problem.empty())
            continue;
        const InitialFile& initial = files[session.initial];
        Session smallest = session;
        smallest.steps = testing_support::ShrinkSteps(session.steps, [&initial](const std::vector<Step>& steps) {
            const Replay replay = RunSession(initial, steps);
            return replay.applicable && !replay.problem.empty();
        });
        ADD_FAILURE() << "seed " << seed << ": " << problem << " (" << tally.Describe() << ")"
                      << "\n  smallest session: " << Describe(files, smallest) << ": "
                      << RunSession(initial, smallest.steps).problem
                      << "\n  generated session: " << Describe(files, session);
    }
    all.Finish("UserSettingFileTest.SessionsKeepTheNewestStateAndEverythingAnotherProgramWrote");
}

// Sessions measured or worth keeping whole: each is replayed as it stands and must hold.
TEST(UserSettingFileTest, FixedSessionsWithAnotherProgramWritingBetweenSaves)
{
    const std::vector<InitialFile> files = InitialFiles();
    constexpr size_t kAnnsFile = 1, kNoFile = 0;
    const struct
    {
        const char* name;
        size_t initial;
        std::vector<Step> steps;
    } cases[] = {
        // Measured: replies arrive, a restart saves, another program writes a cut file, the next save.
        {"a cut file after a save is set aside, not written over", kAnnsFile,
         {{Step::Start, 0}, {Step::Profile, 1}, {Step::Save, 0}, {Step::OtherCut, 2}, {Step::Save, 0}}},
        {"other settings after a save are taken while no reply came since", kAnnsFile,
         {{Step::Start, 0}, {Step::Save, 0}, {Step::OtherValid, 2}, {Step::Save, 0}}},
        {"other settings after a save are read before a newer reply writes over them", kAnnsFile,
         {{Step::Start, 0}, {Step::Save, 0}, {Step::OtherValid, 2}, {Step::Pac, 1}, {Step::Save, 0}}},
        {"bytes as many as the state wrote are no content the state saw", kAnnsFile,
         {{Step::Start, 0}, {Step::Profile, 0}, {Step::Save, 0}, {Step::OtherSameSize, 0}, {Step::Save, 0}}},
        {"a file written and kept unreadable is neither set aside nor written over", kNoFile,
         {{Step::Start, 0}, {Step::Profile, 1}, {Step::Save, 0}, {Step::OtherUnreadable, 0}, {Step::Pac, 2},
          {Step::Save, 0}}},
    };
    for (const auto& c : cases)
    {
        const Replay replay = RunSession(files[c.initial], c.steps);
        EXPECT_TRUE(replay.applicable) << c.name << ": " << replay.problem;
        EXPECT_EQ("", replay.problem) << c.name;
    }
}

} // namespace
