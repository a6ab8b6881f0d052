/*
 * Decodes the base64 Response of a conference-list reply into three parallel lists (name, HTML and
 * dial-in line), with one entry per PACMeeting. Parse clears everything first, and it clears again
 * when an exception occurs, so a failed parse always leaves an empty list with count 0. The
 * getters index all three lists through ItemAt.
 */
#include "records/PacMeetingList.h"

#include "framework/common/VandrelWebServiceModule/meeting.pb.h"
#include "records/MessageParse.h"
#include "records/RecordUtil.h"
#include "support/Log.h"

namespace pb = com::vandrel::webapp::proto;

namespace
{

CMyString ItemAt(const std::vector<CMyString>& items, int i, int count)
{
    // Bounded both by the count and by the list's own size, so an out-of-range index gives an
    // empty text.
    if (i < 0 || i >= count || static_cast<size_t>(i) >= items.size())
        return CMyString();
    return items[static_cast<size_t>(i)];
}

CMyString DialinLineOf(const pb::PACMeeting& meeting, const CMyString& andWord)
{
    std::vector<CMyString> names;
    for (const pb::CountryCodeProto& country : meeting.leading_dialin_countries())
        names.push_back(TextFromUtf8(country.dial_text()));
    for (const pb::CountryCodeProto& country : meeting.dialin_countries())
        names.push_back(TextFromUtf8(country.dial_text()));
    // Leading dial-in countries come first, then the rest; without any country there is no line
    // and no number.
    CMyString line = JoinCountryNames(names, andWord);
    if (line.IsEmpty())
        return line;
    line += L", ";
    // Without a meeting number the line still ends ", #".
    if (meeting.has_meeting_number())
        line += DecimalText(meeting.meeting_number());
    line += L"#";
    return line;
}

} // namespace

CMyString JoinCountryNames(const std::vector<CMyString>& names, const CMyString& andWord)
{
    CMyString line;
    const size_t count = names.size();
    for (size_t i = 0; i < count; ++i)
    {
        line += names[i];
        // For three names, i=0 adds "A, ", i=1 adds "B and " and i=2 adds "C", giving "A, B and
        // C". Two names give "A and B", and one gives "A".
        if (i + 2 < count)
            line += L", ";
        else if (i + 2 == count)
        {
            line += L" ";
            line += andWord;
            line += L" ";
        }
    }
    return line;
}

PacMeetingList::PacMeetingList() = default;

PacMeetingList::~PacMeetingList() = default;

bool PacMeetingList::Parse(const CMyString& text, const CMyString& andWord)
{
    CAutoFunTrace trace(L"PacMeetingList::Parse");
    Clear();
    if (text.IsEmpty())
        return false;
    try
    {
        pb::Response response;
        if (!MergeMessageBase64(response, text))
            return false;
        if (!response.has_pac_info() || response.pac_info().pac_meetings_size() == 0)
        {
            LOG_INFO << L"the reply lists no conference";
            return false;
        }
        // One entry per conference in every list, so that index i always names the same conference.
        for (const pb::PACMeeting& meeting : response.pac_info().pac_meetings())
        {
            m_names.push_back(TextFromUtf8(meeting.txt()));
            m_htmlTexts.push_back(TextFromUtf8(meeting.html()));
            m_dialinLines.push_back(DialinLineOf(meeting, andWord));
        }
        // Set only after all three lists are filled, so the count never runs ahead of them.
        m_nCount = response.pac_info().pac_meetings_size();
        m_strSourceText = text;
        return true;
    }
    catch (...)
    {
        LOG_ERROR << L"conference list could not be read";
        Clear();
        return false;
    }
}

CMyString PacMeetingList::GetName(int i) const
{
    return ItemAt(m_names, i, m_nCount);
}

CMyString PacMeetingList::GetHtml(int i) const
{
    return ItemAt(m_htmlTexts, i, m_nCount);
}

CMyString PacMeetingList::GetDialinLine(int i) const
{
    return ItemAt(m_dialinLines, i, m_nCount);
}

void PacMeetingList::Clear()
{
    m_names.clear();
    m_htmlTexts.clear();
    m_dialinLines.clear();
    m_nCount = 0;
    m_strSourceText.Empty();
}
