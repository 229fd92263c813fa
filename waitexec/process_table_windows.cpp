// SPDX-License-Identifier: MIT
// The process table on Windows, from Toolhelp process snapshots: the parent is the one the own
// process's entry names, and it has ended once no snapshot lists its id any more. The program is
// run through the command interpreter as one double-quoted command, the path unchanged inside the
// quotes, and the whole quoted once more. "cmd /c" keeps the quotes of its text only when they are
// its only two and enclose none of &<>()@^| (which "Program Files (x86)" holds); otherwise it
// removes the first and the last quote. With the quotes doubled it always removes the outer pair
// alone, and the inner pair keeps the path one command.
// Two characters are refused before anything is run: a double quote, which no Windows file name
// can hold and which would end the quoting early, and a percent sign, since the interpreter
// expands %NAME% even inside quotes.
#include <windows.h>
// tlhelp32.h needs the declarations of windows.h first.
#include <tlhelp32.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <new>

#include "process_table.h"

namespace {

struct ProcessEntry {
    ProcessId id;         // the listed process
    ProcessId parent_id;  // the process that started it
};

// A Toolhelp snapshot of the process list, walked with first and next; processes that have ended
// are not listed.
struct ProcessSnapshot {
    HANDLE handle;           // the Toolhelp snapshot
    PROCESSENTRY32W cursor;  // the entry the walk is at
};

void copy_cursor(const ProcessSnapshot* snapshot, ProcessEntry* entry) {
    entry->id = snapshot->cursor.th32ProcessID;
    entry->parent_id = snapshot->cursor.th32ParentProcessID;
}

// Returns 0 and sets *snapshot, or a positive code when no snapshot could be taken.
int take_process_snapshot(ProcessSnapshot** snapshot) {
    const HANDLE handle = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (handle == INVALID_HANDLE_VALUE) {
        return 1;
    }
    *snapshot = new (std::nothrow) ProcessSnapshot{};
    if (*snapshot == nullptr) {
        CloseHandle(handle);
        return 2;
    }
    (*snapshot)->handle = handle;
    return 0;
}

// Restarts the walk at the first entry; false when the snapshot lists nothing.
bool first_process_entry(ProcessSnapshot* snapshot, ProcessEntry* entry) {
    snapshot->cursor.dwSize = sizeof snapshot->cursor;
    if (!Process32FirstW(snapshot->handle, &snapshot->cursor)) {
        return false;
    }
    copy_cursor(snapshot, entry);
    return true;
}

// The entry after the previous one; false at the end of the snapshot.
bool next_process_entry(ProcessSnapshot* snapshot, ProcessEntry* entry) {
    if (!Process32NextW(snapshot->handle, &snapshot->cursor)) {
        return false;
    }
    copy_cursor(snapshot, entry);
    return true;
}

void release_process_snapshot(ProcessSnapshot* snapshot) {
    CloseHandle(snapshot->handle);
    delete snapshot;
}

}  // namespace

// Walks the whole first snapshot for the own process's entry. Windows gives the children of an
// ended process no new parent, so a parent that has ended already is found gone by the first pass.
OwnParent find_own_parent() {
    OwnParent own{ParentAtStart::unseen, 0};
    ProcessSnapshot* snapshot = nullptr;
    if (take_process_snapshot(&snapshot) != 0) {
        return own;
    }
    const ProcessId own_id = GetCurrentProcessId();
    ProcessEntry entry{};
    for (bool listed = first_process_entry(snapshot, &entry); listed;
         listed = next_process_entry(snapshot, &entry)) {
        if (entry.id == own_id) {
            own = {ParentAtStart::watched, entry.parent_id};
        }
    }
    release_process_snapshot(snapshot);
    return own;
}

// The parent is recognised by its id alone: an id that the system hands to a new process keeps
// the wait going.
ParentState parent_state(ProcessId parent_id) {
    ProcessSnapshot* snapshot = nullptr;
    if (take_process_snapshot(&snapshot) != 0) {
        return ParentState::unknown;
    }
    ProcessEntry entry{};
    ParentState state = ParentState::unknown;
    if (first_process_entry(snapshot, &entry)) {
        state = ParentState::gone;
        do {
            if (entry.id == parent_id) {
                state = ParentState::alive;
                break;
            }
        } while (next_process_entry(snapshot, &entry));
    }
    release_process_snapshot(snapshot);
    return state;
}

void sleep_milliseconds(std::int32_t milliseconds) {
    if (milliseconds > 0) {
        Sleep(static_cast<DWORD>(milliseconds));
    }
}

// Writing to a pipe whose reader has gone fails on Windows without raising a signal.
void keep_running_on_broken_pipe() {}

std::int32_t decimal_to_int32(const ArgChar* text) {
    return _wtoi(text);
}

PathRefusal program_path_refusal(const ArgChar* path) {
    if (std::wcschr(path, L'"') != nullptr) {
        return PathRefusal::double_quote;
    }
    if (std::wcschr(path, L'%') != nullptr) {
        return PathRefusal::percent_sign;
    }
    return PathRefusal::none;
}

int run_program(const ArgChar* path) {
    constexpr wchar_t QUOTES[] = L"\"\"";
    constexpr std::size_t QUOTES_LENGTH = 2;
    const std::size_t length = std::wcslen(path);
    wchar_t* command = new (std::nothrow) wchar_t[length + 2 * QUOTES_LENGTH + 1];
    if (command == nullptr) {
        std::fputs("Not enough memory for the command line.", stdout);
        return 1;
    }
    std::wmemcpy(command, QUOTES, QUOTES_LENGTH);
    std::wmemcpy(command + QUOTES_LENGTH, path, length);
    std::wmemcpy(command + QUOTES_LENGTH + length, QUOTES, QUOTES_LENGTH);
    command[length + 2 * QUOTES_LENGTH] = L'\0';
    _wsystem(command);
    delete[] command;
    return 0;
}
