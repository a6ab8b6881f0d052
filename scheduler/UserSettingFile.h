#pragma once

// "userSetting.json" as the component state sees it, and the one rule of when the file may be read
// into the state, set aside or written over. Another program (a backup tool, an indexer, a virus
// scanner) may hold the file at any time, and another program may write it, so what is known of it
// changes as the session goes on:
//
//     CUserSettingFile file(store);
//     UserSettingContent content;
//     if (file.Load(content))          // at the start
//         Take(content);
//     if (file.BeforeReply(content))   // before a reply changes the state...
//         Take(content);
//     ApplyReply();
//     file.NoteReply();                // ...and after
//     if (file.BeforeSave(content))    // before every save
//         Take(content);
//     file.Write(StateText());
//
// Which state is newest: a reply is newer than anything the file holds. The file's content is taken
// into the state only while no reply has changed the state since the two were last in step (the file
// read into it, or the state written to it). Once one has, the state stands as the replies made it;
// the file is then read only to judge whether it may be written over.
//
// When the file is read: at every start, before every save, and before a reply while no reply has
// changed the state since the two were last in step. No timer polls it: a holder that lets go, or
// content another program wrote, is noticed at the next reply while the file's content may still be
// taken, or else at the next save, the only time the state is written.
//
// When it is written: only while it holds what the state last read or wrote of it (or there is none),
// content found bad in it having been set aside first. What another program wrote is thus always read
// before the state is written over it: it is taken while the state is not ahead, set aside whole when
// it is bad, or else written over by the newer state. A file that cannot be read now is never written
// over (what it holds was never seen). Bad content that cannot be set aside (the holder does not share
// deleting) keeps the file protected: it is neither taken nor written over until a later look sets it
// aside. The file's content itself never goes into the log (profile data is personal).

#include "support/SeenFile.h"
#include "support/MyString.h"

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
    // The file operations: the state's data folder on disk; tests put a model file system in place.
    explicit CUserSettingFile(ISeenFileStore& store) : m_file(store) {}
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
    // Before the state is saved: the file is read, so that nothing another program wrote is lost unseen.
    bool BeforeSave(UserSettingContent& content);
    // Writes the state's text when the file may be written over; true once written (the file and the
    // state are then in step).
    bool Write(const CMyString& stateText);

    // Test seam: the file operations used from now on (nothing is known of the file they reach).
    void SetStore(ISeenFileStore& store);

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

    // What the state last read or wrote of the file.
    CSeenFile m_file;
    Knowledge m_knowledge = Knowledge::Unseen;
    // A reply has changed the state since the file and the state were last in step.
    bool m_stateAhead = false;
};
