// Whatever the user's text around the invitation, writing the invitation, updating it and removing
// it again gives the user's text back exactly, with both editors. The bodies come from a seeded
// generator: line breaks of every kind, tabs, non-ASCII text and text that resembles the invitation
// (its lines, the whole old or new invitation).
#include "BodyTestSupport.h"

#include "addin/appointment/SegmentText.h"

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

} // namespace
