// Whatever the user's text around the invitation, writing the invitation, updating it and removing
// it again gives the user's text back exactly, with both editors. The bodies come from a seeded
// generator: line breaks of every kind, tabs, non-ASCII text and text that resembles the invitation
// (its lines, the whole old or new invitation). Seeded sequences of inserts, updates, removals, hand
// edits, editor switches and injected failures keep the user's text as well.
#include "BodyTestSupport.h"

#include "addin/appointment/SegmentText.h"
#include "testing/ActionTally.h"

#include <algorithm>
#include <map>
#include <random>
#include <vector>

namespace
{
using namespace body_tests;

constexpr int kCases = 300;

class CBodyGenerator
{
public:
    explicit CBodyGenerator(unsigned seed) : m_random(seed) {}

    // An invitation of two to four lines, sometimes with blanks and breaks around it.
    std::wstring Invitation()
    {
        std::wstring text = Pick({L"", L"", L"\r\n", L" ", L"\t", L"\r\n\r\n"});
        text += L"Join the meeting: https://meet.example/j/" + Number() + L"\r\n";
        const int middle = Below(3);
        for (int i = 0; i < middle; ++i)
            text +=
                Pick({L"Password: ", L"Dial in: +1 555 ", L"\u4f1a\u8bae ", L"\tTab\t"}) + Number() + L"\r\n";
        text += L"Meeting ID: " + Number();
        text += Pick({L"", L"", L"\r\n", L" ", L"\r\n\r\n"});
        return text;
    }

    // User text: up to eight pieces, some of them taken from the invitations.
    std::wstring UserText(const std::wstring& oldInvitation, const std::wstring& newInvitation)
    {
        std::wstring text;
        const int pieces = Below(9);
        for (int i = 0; i < pieces; ++i)
        {
            switch (Below(4))
            {
            case 0:
                text +=
                    Pick({L"Hello", L"Gr\u00fc\u00dfe", L"caf\u00e9", L"\u4f1a\u8bae", L"\U0001F600", L"x"});
                break;
            case 1:
                text += Pick({L" ", L"\t", L"\r\n", L"\r", L"\n", L"\r\n\r\n"});
                break;
            case 2:
                text += Pick(
                    {L"Join the meeting: https://meet.example/j/", L"Meeting ID: ", L"\r\nMeeting ID: 1"});
                break;
            default:
                text += Below(2) ? oldInvitation : newInvitation;
                break;
            }
        }
        return text;
    }

    int Below(int limit) { return std::uniform_int_distribution<int>(0, limit - 1)(m_random); }

private:
    std::wstring Pick(std::initializer_list<const wchar_t*> choices)
    {
        return *(choices.begin() + Below(static_cast<int>(choices.size())));
    }
    std::wstring Number()
    {
        return std::to_wstring(std::uniform_int_distribution<int>(100, 999999)(m_random));
    }

    std::mt19937 m_random;
};

struct BodyCase
{
    std::wstring before;
    std::wstring after;
    std::wstring oldInvitation;
    std::wstring newInvitation;
};

std::vector<BodyCase> MakeCases(unsigned seed)
{
    CBodyGenerator generator(seed);
    std::vector<BodyCase> cases;
    while (cases.size() < kCases)
    {
        BodyCase c;
        c.oldInvitation = generator.Invitation();
        c.newInvitation = generator.Invitation();
        if (segtext::IsSameText(c.oldInvitation.c_str(), c.newInvitation.c_str()))
            continue;
        c.before = generator.UserText(c.oldInvitation, c.newInvitation);
        c.after = generator.UserText(c.oldInvitation, c.newInvitation);
        cases.push_back(c);
    }
    return cases;
}

std::wstring Visible(const std::wstring& text)
{
    std::wstring shown;
    for (wchar_t c : text)
        shown += c == L'\r' ? std::wstring(L"\\r") : c == L'\n' ? std::wstring(L"\\n") : std::wstring(1, c);
    return shown;
}

class PlainBodyPropertyTest : public CBodyFixture
{
protected:
    PlainBodyPropertyTest() : CBodyFixture(false) {}
};

class WordBodyPropertyTest : public CBodyFixture
{
};

TEST_F(PlainBodyPropertyTest, InsertUpdateRemoveGivesTheUsersTextBack)
{
    int index = 0;
    for (const BodyCase& c : MakeCases(1321))
    {
        SCOPED_TRACE(testing::Message()
                     << "case " << index++ << ": before \"" << Visible(c.before) << "\", after \""
                     << Visible(c.after) << "\", old \"" << Visible(c.oldInvitation) << "\"");
        NewItem(c.before);
        CMyString id;
        ASSERT_EQ(1, MakeBody().UpdateSegment(Segment(c.oldInvitation.c_str()), id));
        ASSERT_EQ(c.before + c.oldInvitation, BodyText());
        m_item->Write(L"Body", CComVariant((BodyText() + c.after).c_str()));

        ASSERT_EQ(1, MakeBody().UpdateSegment(Segment(c.newInvitation.c_str()), id));
        ASSERT_EQ(c.before + c.newInvitation + c.after, BodyText());
        ASSERT_EQ(1, MakeBody().RemoveSegment(id));
        ASSERT_EQ(c.before + c.after, BodyText());
    }
}

TEST_F(WordBodyPropertyTest, InsertUpdateRemoveGivesTheUsersTextBack)
{
    CBodyGenerator typing(2024);
    int index = 0;
    for (const BodyCase& c : MakeCases(1321))
    {
        SCOPED_TRACE(testing::Message()
                     << "case " << index++ << ": before \"" << Visible(c.before) << "\", after \""
                     << Visible(c.after) << "\", old \"" << Visible(c.oldInvitation) << "\"");
        NewItem(c.before + c.after);
        const long at = static_cast<long>(c.before.size());
        Document()->Select(at, at);
        CMyString id;
        ASSERT_EQ(1, MakeBody().UpdateSegment(Segment(c.oldInvitation.c_str()), id));
        const std::wstring lead = c.before.empty() ? L"" : L"\r\n";
        const std::wstring trail = c.after.empty() ? L"" : L"\r\n";
        ASSERT_EQ(c.before + lead + c.oldInvitation + trail + c.after, BodyText());

        // The user types at both ends.
        const std::wstring first = typing.UserText(c.oldInvitation, c.newInvitation);
        const std::wstring last = typing.UserText(c.oldInvitation, c.newInvitation);
        Document()->Edit(0, 0, first);
        Document()->Edit(Document()->Length(), Document()->Length(), last);

        ASSERT_EQ(1, MakeBody().CanIdentifySegment(id));
        ASSERT_EQ(1, MakeBody().UpdateSegment(Segment(c.newInvitation.c_str()), id));
        ASSERT_EQ(first + c.before + lead + c.newInvitation + trail + c.after + last, BodyText());
        ASSERT_EQ(1, MakeBody().RemoveSegment(id));
        ASSERT_EQ(first + c.before + c.after + last, BodyText());
    }
}

// Sequences of steps on one appointment: the invitation inserted, updated and removed by one
// editor or the other, the user editing a line of it (the first, the last, a middle one or all of
// it) or the text around it, short invitations, and a failure injected at any one call into the
// word processor's document or at the body's write. After every step the user's text outside the
// invitation is in the body, in order; a failed step changed nothing; the body holds the current
// invitation once, and the previous one only when the result says so (the user is then told).
constexpr int kSequences = 10000;

struct Written
{
    std::wstring txt;  // the plain text
    std::wstring html; // empty: none
    std::vector<std::wstring> markers;
};

class CSequenceGenerator
{
public:
    explicit CSequenceGenerator(unsigned seed) : m_random(seed) {}

    int Below(int limit) { return std::uniform_int_distribution<int>(0, limit - 1)(m_random); }

    std::wstring MeetingNumber() { return L"8100" + Digits(7); }

    // An invitation of the meeting: its join link on the first line and its number on the last,
    // or one short line.
    Written Invitation(const std::wstring& number, bool htmlToo)
    {
        Written written;
        const std::wstring link = L"https://meet.example/j/" + number;
        written.markers = {link, number};
        if (Below(6) == 0)
        {
            written.txt = L"Meeting " + number;
        }
        else
        {
            written.txt = L"Join the meeting: " + link + L"\r\n";
            const int middle = Below(3);
            for (int i = 0; i < middle; ++i)
                written.txt += Pick({L"Password: ", L"Dial in: +1 555 0", L"\u4f1a\u8bae ", L"\tTab "}) +
                               Digits(3) + L"\r\n";
            written.txt += L"Meeting ID: " + number.substr(0, 3) + L" " + number.substr(3, 4) + L" " +
                           number.substr(7);
        }
        if (htmlToo && Below(3) == 0)
            written.html = L"<b></b>" + written.txt;
        return written;
    }

    // User text: a tag of its own, then pieces, some resembling the invitation; it neither starts
    // nor ends with a line break.
    std::wstring UserText(int tag, const std::wstring& number)
    {
        std::wstring text = L"<u" + std::to_wstring(tag) + L">";
        const int pieces = Below(5);
        for (int i = 0; i < pieces; ++i)
        {
            switch (Below(5))
            {
            case 0:
                text += Pick({L"Hello", L"Gr\u00fc\u00dfe", L"caf\u00e9", L"\u4f1a\u8bae", L"\U0001F600", L"x"});
                break;
            case 1:
                text += Pick({L" ", L"\t", L"\r\n", L"\n", L"\r\n\r\n"});
                break;
            case 2:
                text += Pick({L"Join the meeting: https://meet.example/j/", L"Meeting ID: ", L"Password: 123"});
                break;
            case 3:
                text += L"see https://meet.example/j/" + number + L" later";
                break;
            default:
                // Another meeting's invitation, copied in.
                text += L"\r\nJoin the meeting: https://meet.example/j/7" + Digits(6) + L"\r\nPassword: 123\r\n" +
                        L"Meeting ID: 7" + Digits(2) + L" " + Digits(4) + L"\r\n";
                break;
            }
        }
        return text + L".";
    }

    std::wstring Pick(std::initializer_list<const wchar_t*> choices)
    {
        return *(choices.begin() + Below(static_cast<int>(choices.size())));
    }

private:
    std::wstring Digits(int count)
    {
        std::wstring digits;
        for (int i = 0; i < count; ++i)
            digits += static_cast<wchar_t>(L'0' + Below(10));
        return digits;
    }

    std::mt19937 m_random;
};

size_t CountOf(const std::wstring& text, const std::wstring& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); !part.empty() && at != std::wstring::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// The user's pieces stand in the body in order.
bool PiecesInOrder(const std::wstring& body, const std::vector<std::wstring>& pieces, std::wstring& missing)
{
    size_t from = 0;
    for (const std::wstring& piece : pieces)
    {
        const size_t at = body.find(piece, from);
        if (at == std::wstring::npos)
        {
            missing = piece;
            return false;
        }
        from = at + piece.size();
    }
    return true;
}

class BodySequencePropertyTest : public CBodyFixture
{
protected:
    struct Model
    {
        std::vector<std::wstring> pieces; // the user's text, in body order
        std::wstring region;              // the current invitation as the body shows it; empty: none
        std::wstring written;             // the current invitation as it was written
        std::wstring number;
        CMyString id;
        bool plain = false;
    };

    void RunSequences(bool plainFirst, unsigned seed)
    {
        CSequenceGenerator generator(seed);
        testing_support::ActionTally all(
            {kWriteStep, kTypeStep, kSwitchEditorStep, kEditInvitationStep, kRemoveStep});
        for (int sequence = 0; sequence < kSequences; ++sequence)
        {
            testing_support::ActionTally tally = all.Empty();
            Model model;
            model.plain = plainFirst;
            model.number = generator.MeetingNumber();
            const std::wstring start = generator.UserText(0, model.number);
            model.pieces.push_back(start);
            NewItem(start);
            m_trace.clear();
            const int steps = 3 + generator.Below(4);
            for (int step = 0; step < steps && !HasFatalFailure(); ++step)
                Step(generator, model, tally);
            all.Add(tally);
            if (HasFailure())
            {
                ADD_FAILURE() << "sequence " << sequence << " (" << tally.Describe() << "):" << Shown(m_trace);
                return;
            }
            // The host keeps every item it made while it is in use: the finished one goes, so that
            // the sequences fit a 32-bit process.
            m_item->Close(hostmodel::olDiscard);
            m_item = nullptr;
            m_host->Collect();
        }
        // The sequences reach every outcome.
        for (int result : {kSegmentFailed, kSegmentUnchanged, kSegmentDone, kSegmentAdded})
            EXPECT_LT(kSequences / 1000, m_writes[result]) << "writes with the result " << result;
        for (int result : {kSegmentFailed, kSegmentDone, kSegmentNotFound})
            EXPECT_LT(kSequences / 1000, m_removals[result]) << "removals with the result " << result;
        all.Finish(plainFirst ? "BodySequencePropertyTest.PlainEditorFirst" : "BodySequencePropertyTest.WordEditorFirst");
    }

private:
    static constexpr const char* kWriteStep = "write";
    static constexpr const char* kTypeStep = "type";
    static constexpr const char* kSwitchEditorStep = "switch editor";
    static constexpr const char* kEditInvitationStep = "edit invitation";
    static constexpr const char* kRemoveStep = "remove";

    // One step drawn among those that apply to the body as it is, applied and counted.
    void Step(CSequenceGenerator& generator, Model& model, testing_support::ActionTally& tally)
    {
        const char* kind = nullptr;
        do
        {
            switch (generator.Below(model.id.IsEmpty() ? 3 : 7))
            {
            case 0:
            case 1:
                kind = model.id.IsEmpty() ? kWriteStep : kTypeStep;
                break;
            case 2:
                kind = kTypeStep;
                break;
            case 3:
                kind = kSwitchEditorStep;
                break;
            case 4:
                kind = CanEditInvitation(model) ? kEditInvitationStep : nullptr;
                break;
            case 5:
                kind = kRemoveStep;
                break;
            default:
                kind = kWriteStep;
                break;
            }
        } while (!kind);
        tally.Applied(kind);
        const std::string chosen = kind;
        if (chosen == kWriteStep)
            return Write(generator, model);
        if (chosen == kTypeStep)
            return EditUserText(generator, model);
        if (chosen == kEditInvitationStep)
            return EditInvitation(generator, model);
        if (chosen == kRemoveStep)
            return Remove(generator, model);
        model.plain = !model.plain;
        m_trace += model.plain ? L"\n[plain editor]" : L"\n[word editor]";
    }

    // The invitation can be edited by hand while the body shows it once.
    bool CanEditInvitation(const Model& model)
    {
        return !model.region.empty() && CountOf(BodyText(), model.region) == 1;
    }

    // Fails one call, now and then, of the editor's writes into the document or body.
    void MaybeFail(CSequenceGenerator& generator, const Model& model)
    {
        m_failAt = generator.Below(4) == 0 ? 1 + generator.Below(model.plain ? 1 : 60) : 0;
        FailCall(m_failAt, model.plain ? CallFilter(IsBodyWrite) : CallFilter(IsDocumentCall));
    }

    void Write(CSequenceGenerator& generator, Model& model)
    {
        if (!model.id.IsEmpty() && generator.Below(3) == 0)
            model.number = generator.MeetingNumber();
        const Written next = generator.Invitation(model.number, !model.plain);
        const CMyString segment = Segment(next.txt.c_str(), next.html.empty() ? nullptr : next.html.c_str(),
                                          next.markers);
        const std::wstring before = BodyText();
        const CMyString oldId = model.id;
        Document()->Select(Document()->Length(), Document()->Length());
        MaybeFail(generator, model);
        CMyString id = model.id;
        const int result = MakeBody(model.plain).UpdateSegment(segment, id);
        const int calls = CallsSeen();
        ++m_writes[result];
        const std::wstring body = BodyText();
        m_trace += L"\n[write " + next.txt + L", fail at " + std::to_wstring(m_failAt) + L" of " +
                   std::to_wstring(calls) + L": " + std::to_wstring(result) + L"]\n" + body;
        if (result == kSegmentFailed)
        {
            ASSERT_GT(m_failAt, 0) << "only an injected failure fails";
            ASSERT_EQ(before, body) << "a failed write changes nothing";
            ASSERT_EQ(oldId, id);
            return;
        }
        std::wstring missing;
        ASSERT_TRUE(PiecesInOrder(body, model.pieces, missing)) << "lost: " << CMyString(missing.c_str()).ToUtf8();
        ASSERT_EQ(1u, CountOf(body, next.txt)) << "the new invitation once";
        if (result == kSegmentDone && !model.written.empty() && model.written != next.txt &&
            CountOf(before, model.written) == 1)
            ASSERT_EQ(0u, CountOf(body, model.written)) << "the previous one went, or the user is told";
        if (result == kSegmentUnchanged)
            ASSERT_EQ(before, body);
        model.id = id;
        model.region = model.written = next.txt;
    }

    void Remove(CSequenceGenerator& generator, Model& model)
    {
        const std::wstring before = BodyText();
        MaybeFail(generator, model);
        CMyString id = model.id;
        const int result = MakeBody(model.plain).RemoveSegment(id);
        const int calls = CallsSeen();
        ++m_removals[result];
        const std::wstring body = BodyText();
        m_trace += L"\n[remove, fail at " + std::to_wstring(m_failAt) + L" of " + std::to_wstring(calls) + L": " +
                   std::to_wstring(result) + L"]\n" + body;
        if (result == kSegmentFailed)
        {
            ASSERT_GT(m_failAt, 0) << "only an injected failure fails";
            ASSERT_EQ(before, body) << "a failed removal changes nothing";
            ASSERT_EQ(model.id, id);
            return;
        }
        std::wstring missing;
        ASSERT_TRUE(PiecesInOrder(body, model.pieces, missing)) << "lost: " << CMyString(missing.c_str()).ToUtf8();
        if (result == kSegmentDone)
            ASSERT_EQ(CountOf(before, model.region) - 1, CountOf(body, model.region)) << "removed";
        else
            ASSERT_EQ(kSegmentNotFound, result) << "not found, the user is told";
        model.id.Empty();
        model.region.clear();
        model.written.clear();
    }

    // The user changes a line of the invitation, or all of it.
    void EditInvitation(CSequenceGenerator& generator, Model& model)
    {
        const std::wstring body = BodyText();
        ASSERT_TRUE(CanEditInvitation(model)) << "an edit of the invitation was drawn where it cannot be made";
        const long at = static_cast<long>(body.find(model.region));
        const size_t firstBreak = model.region.find(L"\r\n");
        const size_t lastBreak = model.region.rfind(L"\r\n");
        size_t from = 0;
        size_t to = model.region.size();
        std::wstring text;
        switch (generator.Below(firstBreak == std::wstring::npos ? 2 : 4))
        {
        case 0: // all of it
            text = L"(rewritten by hand)";
            break;
        case 1: // the first line, or the only one
            to = firstBreak == std::wstring::npos ? to : firstBreak;
            text = generator.Pick({L"Join us here", L"Meeting moved", L"J"});
            break;
        case 2: // the last line
            from = lastBreak + 2;
            text = model.region.substr(from) + L" (call me)";
            break;
        default: // a middle line, or the break between the first two
            from = firstBreak;
            to = firstBreak + 2;
            text = L"\r\n(my note)\r\n";
            break;
        }
        Document()->Edit(at + static_cast<long>(from), at + static_cast<long>(to), text);
        model.region = model.region.substr(0, from) + text + model.region.substr(to);
        m_trace += L"\n[invitation edited]\n" + BodyText();
    }

    // The user types a new piece before or after anything of the body, or adds to a piece.
    void EditUserText(CSequenceGenerator& generator, Model& model)
    {
        const std::wstring body = BodyText();
        const std::wstring typed = generator.UserText(++m_tag, model.number);
        // Where each piece and the invitation stand.
        std::vector<std::pair<long, long>> spans;
        size_t from = 0;
        for (const std::wstring& piece : model.pieces)
        {
            const size_t pieceAt = body.find(piece, from);
            ASSERT_NE(std::wstring::npos, pieceAt);
            spans.emplace_back(static_cast<long>(pieceAt), static_cast<long>(pieceAt + piece.size()));
            from = pieceAt + piece.size();
        }
        const size_t regionAt = model.region.empty() ? std::wstring::npos : body.find(model.region);
        std::vector<long> places = {0, static_cast<long>(body.size())};
        for (const auto& span : spans)
        {
            places.push_back(span.first);
            places.push_back(span.second);
        }
        if (regionAt != std::wstring::npos && CountOf(body, model.region) == 1)
        {
            places.push_back(static_cast<long>(regionAt));
            places.push_back(static_cast<long>(regionAt + model.region.size()));
        }
        // A place inside the invitation is no place for the user's own text: it is not drawn.
        if (regionAt != std::wstring::npos)
        {
            const long regionFrom = static_cast<long>(regionAt);
            const long regionTo = static_cast<long>(regionAt + model.region.size());
            places.erase(std::remove_if(places.begin(), places.end(),
                                        [&](long at) { return at > regionFrom && at < regionTo; }),
                         places.end());
        }
        const long place = places[static_cast<size_t>(generator.Below(static_cast<int>(places.size())))];
        Document()->Edit(place, place, typed);
        size_t index = 0;
        while (index < spans.size() && spans[index].first < place)
            ++index;
        // Typed at the end of a piece, it joins that piece.
        if (index > 0 && spans[index - 1].second == place)
            model.pieces[index - 1] += typed;
        else
            model.pieces.insert(model.pieces.begin() + static_cast<long>(index), typed);
        m_trace += L"\n[typed]\n" + BodyText();
    }

    static std::string Shown(const std::wstring& text) { return CMyString(Visible(text).c_str()).ToUtf8(); }

    std::wstring m_trace;
    std::map<int, int> m_writes;
    std::map<int, int> m_removals;
    int m_failAt = 0;
    int m_tag = 0;
};

TEST_F(BodySequencePropertyTest, PlainEditorFirst)
{
    RunSequences(true, 18);
}

TEST_F(BodySequencePropertyTest, WordEditorFirst)
{
    RunSequences(false, 81);
}

} // namespace
