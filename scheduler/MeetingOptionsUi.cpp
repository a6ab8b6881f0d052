#include "scheduler/MeetingOptionsUi.h"

#include "scheduler/MeetingOptionsStandIn.h"

namespace
{

IMeetingOptionsUi* g_replacement = nullptr;

} // namespace

IMeetingOptionsUi& GetMeetingOptionsUi()
{
    static CStandInOptionsUi standIn;
    return g_replacement ? *g_replacement : standIn;
}

IMeetingOptionsUi* SetMeetingOptionsUi(IMeetingOptionsUi* ui)
{
    IMeetingOptionsUi* previous = g_replacement;
    g_replacement = ui;
    return previous;
}
