#pragma once

// "userSetting.json" as the component state sees it, and the one rule of when the file may be read
// into the state, set aside or written over. Another program (a backup tool, an indexer, a virus
// scanner) may hold the file at any time, so what is known of it changes as the session goes on:
//
//     CUserSettingFile file(access);
//     UserSettingContent content;
//     if (file.Load(content))          // at the start
//         Take(content);
//     if (file.BeforeReply(content))   // before a reply changes the state...
//         Take(content);
//     ApplyReply();
//     file.NoteReply();                // ...and after
//     if (file.BeforeSave(content))
//         Take(content);
//     file.Write(StateText());
//
// Which state is newest: a reply is newer than anything the file holds. The file's content is taken
// into the state only while no reply has changed the state since the two were last in step (the file
// read into it, or the state written to it). Once one has, the state stands as the replies made it;
// the file is then read only to judge whether it may be written over.
//
// When the file is read: at every start; before a reply while no reply has changed the state and the
// file could not be read so far; before every save while its content is unseen or bad. No timer polls
// it: a holder that lets go is noticed at the next reply, while the file's content may still be taken,
// or else at the next save, the only time the state is written.
//
// When it is written: only once its content has been seen (or there is none) and content found bad
// in it has been set aside. A file that cannot be read now is never written over (what it holds was
// never seen). Bad content that cannot be set aside (the holder does not share deleting) keeps the
// file protected: it is neither taken nor written over until a later look sets it aside.

#include "support/FileRead.h"
#include "support/MyString.h"

// The file operations the rule needs. The component's state reads and writes the file in its data
// folder; tests put a model file system in place.
class IUserSettingFileAccess
{
public:
    // The file's text: Read (an empty file counts as Absent), Absent, TooLarge (no file of ours) or
    // Unreadable (there, but another program keeps it from being read now).
    virtual FileReadResult Read(CMyString& text) = 0;
    // Moves the file aside, keeping its content; false when it stays where it is.
    virtual bool SetAside() = 0;
    // Writes text as the file's whole new content; false, the old file whole, when it cannot.
    virtual bool Replace(const CMyString& text) = 0;

protected:
    ~IUserSettingFileAccess() = default;
};

// Characters of a conference-list text (base64 of the client's message) the state holds.
constexpr int kMaxPacTextLength = 1024 * 1024;

// What a settings file holds that the state takes: "profile" and "pac", when present.
struct UserSettingContent
{
    bool hasProfile = false;
    CMyString profile;
    bool hasPac = false;
    CMyString pac;
};

// Whether text is a settings file the state may take: one JSON object whose "profile" and "pac", when
// present, are strings, the profile one that passes the profile check (or empty), the conference
// text of a usable length. False, problem naming the cause, for any other text.
bool ReadUserSettingContent(const CMyString& text, UserSettingContent& content, CMyString& problem);

class CUserSettingFile
{
public:
    explicit CUserSettingFile(IUserSettingFileAccess& access) : m_access(&access) {}
    CUserSettingFile(const CUserSettingFile&) = delete;
    CUserSettingFile& operator=(const CUserSettingFile&) = delete;

    // Each returns true with content when the state is to take it now (it then takes it before
    // anything else changes).
    // At the start of the state: the file is read, whatever was known of it.
    bool Load(UserSettingContent& content);
    // Before a reply changes the state.
    bool BeforeReply(UserSettingContent& content);
    // After a reply has changed the state: from now on the state is newer than the file.
    void NoteReply() { m_stateAhead = true; }
    // Before the state is saved.
    bool BeforeSave(UserSettingContent& content);
    // Writes the state's text when the file may be written over; true once written (the file and the
    // state are then in step).
    bool Write(const CMyString& stateText);

    // Test seam: the file operations used from now on.
    void SetAccess(IUserSettingFileAccess& access) { m_access = &access; }

private:
    enum class Knowledge
    {
        Unseen,    // not read yet, or it could not be read when last tried: never written over
        Seen,      // read and fine, absent, written by the state, or its bad content set aside
        Protected, // read and found bad, and it could not be set aside: never written over
    };

    // Reads the file and judges it; true with content when it is good and may be taken.
    bool Examine(UserSettingContent& content);
    void KeepBadContentAside();

    IUserSettingFileAccess* m_access;
    Knowledge m_knowledge = Knowledge::Unseen;
    // A reply has changed the state since the file and the state were last in step.
    bool m_stateAhead = false;
};
