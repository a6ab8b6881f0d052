/*
 * Holds the one process-wide options UI pointer; SetMeetingOptionsUi returns the previous pointer
 * so a caller can put it back.
 */
#include "scheduler/MeetingOptionsUi.h"

namespace
{

IMeetingOptionsUi* g_optionsUi = nullptr;

} // namespace

IMeetingOptionsUi* GetMeetingOptionsUi()
{
    return g_optionsUi;
}

IMeetingOptionsUi* SetMeetingOptionsUi(IMeetingOptionsUi* ui)
{
    IMeetingOptionsUi* previous = g_optionsUi;
    g_optionsUi = ui;
    return previous;
}
