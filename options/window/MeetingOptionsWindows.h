#pragma once

// The meeting options window and the warning dialog behind the scheduler object's interface
// (scheduler/MeetingOptionsUi.h). The library that ships the component puts them in place once,
// before its first object is made:
//
//     UseMeetingOptionsWindows();

#include "scheduler/MeetingOptionsUi.h"

// Makes these windows the ones the scheduler objects show.
void UseMeetingOptionsWindows();

class CMeetingOptionsWindows : public IMeetingOptionsUi
{
public:
    std::unique_ptr<IMeetingOptionsWindow> CreateOptionsWindow(const CMyString& ownerJson) override;
    bool IsSettingChanged(const CMyString& first, const CMyString& second) override;
    bool IsWarningEnabled(int warningId) override;
    std::unique_ptr<IWarningDialog> CreateWarningDialog(int warningId) override;
};
