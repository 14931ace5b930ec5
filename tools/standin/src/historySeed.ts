// The Claude Code and Codex sessions on "Mira's laptop" and the conversations of Mira's chat
// with Scout, as POST /_control/agents/chat-seed lays them out. Plain data with stable session
// ids, so other suites can read titles and texts; history.ts and agentChats.ts make records.
//
// Folders on Mira's laptop (home /home/mira):
// - "/home/mira/code/app": 26 sessions, Scout's work folder ("~/code/app/"), so it's preselected.
//   Among them: SESSION.unchanged (imported into Mira's chat, nothing new since),
//   SESSION.appends (imported, 3 new turns since), SESSION.fails (its import fails with
//   FAILURE), SESSION.long (306 turns: the first 6 stay on the computer), SESSION.steps
//   (a turn with 11 tool steps and one with images), SESSION.codex (Codex: Scout can't resume it;
//   its first prompt holds a token, masked in previews and imports).
// - "/home/mira/mycode/app": 3 sessions (a folder that must not be taken for "~/code/app/").
// - "/home/mira/notes": 2 sessions.
// Times count back from the seed's `now` in hours.

export type Runtime = "claude-code" | "codex";

export interface SeedTurn {
  prompt: string;
  reply: string;
  images?: number;
  steps?: string[];
}

export interface SeedSession {
  runtime: Runtime;
  sessionId: string;
  title: string;
  folder: string;
  gitBranch: string | null;
  startedHoursAgo: number;
  /** Hours between turns. */
  gapHours?: number;
  turns: SeedTurn[];
  /** Imported into Mira's chat that long ago, with that many of its turns. */
  imported?: { hoursAgo: number; turns: number };
  /** Its folder was deleted since: it can't be resumed. */
  folderGone?: boolean;
}

export const HOME = "/home/mira";
export const FOLDERS = {
  app: `${HOME}/code/app`,
  otherApp: `${HOME}/mycode/app`,
  notes: `${HOME}/notes`,
};

export const FAILURE = "The session file changed while reading it.";

export const SESSION = {
  unchanged: "4b9e2c71-0d3a-4f6e-9c18-2a7d5e3f1b60",
  appends: "rollout-2d8f41c6-93ab-4e07-b5d2-6c1e0f7a9b34",
  fails: "a71c3e95-6f28-4d0b-8e4a-1f9c2b7d3e58",
  long: "e2f05b8d-1c47-4a93-b6e0-9d3a8c5f2e17",
  steps: "7d3a9f10-2e6b-4c85-a1f4-0b9e6c2d8a73",
  codex: "rollout-9c6e2a14-5b3f-4d71-8e0a-3f7b1d9c5e26",
} as const;

const D = 24;

/** One short exchange, for the sessions whose text matters less than their number. */
function quick(prompt: string, reply: string, more?: [string, string]): SeedTurn[] {
  const turns: SeedTurn[] = [{ prompt, reply, steps: ["Read package.json", "Ran npm test"] }];
  if (more) turns.push({ prompt: more[0], reply: more[1], steps: ["Ran npm test"] });
  return turns;
}

/** 306 turns going through the message list's files one at a time. */
function longTurns(): SeedTurn[] {
  const turns: SeedTurn[] = [];
  for (let i = 1; i <= 306; i++) {
    turns.push({
      prompt: `Next file, please (${i} of 306).`,
      reply: `Done with file ${i}: the rows now come from the shared row renderer.`,
      steps: [`Edited web/src/messages/list/part${i}.tsx`],
    });
  }
  return turns;
}

export const SESSIONS: SeedSession[] = [
  {
    runtime: "claude-code",
    sessionId: SESSION.unchanged,
    title: "Wire up the release notes generator",
    folder: FOLDERS.app,
    gitBranch: "release-notes",
    startedHoursAgo: 4 * D,
    turns: [
      {
        prompt:
          "Add a script that builds release notes from the merged pull requests since the last tag.",
        reply:
          "I added `scripts/release-notes.ts`. It lists the merged pull requests since the last tag and groups them under **Added**, **Changed** and **Fixed** by their labels.",
        steps: [
          "Read package.json",
          "Ran git describe --tags --abbrev=0",
          "Created scripts/release-notes.ts",
          "Edited package.json",
        ],
      },
      {
        prompt: "Pull requests without a label should go under Changed.",
        reply: "Done: unlabelled pull requests now land under **Changed**.",
        steps: ["Edited scripts/release-notes.ts", "Ran npm run release-notes -- --dry-run"],
      },
      {
        prompt: "Write it to docs/releases/ with the version as the file name.",
        reply: "It now writes `docs/releases/{version}.md` and prints the path when it's done.",
        steps: ["Edited scripts/release-notes.ts", "Ran npm run release-notes -- --dry-run"],
      },
      {
        prompt: "Run it for 0.6.9 and show me the result.",
        reply:
          "Here it is:\n\n## 0.6.9\n\n### Fixed\n- Uploads no longer stall at 99%.\n- The sidebar keeps its width after a restart.",
        steps: ["Ran npm run release-notes -- 0.6.9", "Read docs/releases/0.6.9.md"],
      },
    ],
    imported: { hoursAgo: 3 * D, turns: 4 },
  },
  {
    runtime: "codex",
    sessionId: SESSION.appends,
    title: "Tidy up the settings dialog",
    folder: FOLDERS.app,
    gitBranch: "settings-tidy",
    startedHoursAgo: 12 * D,
    gapHours: 20,
    turns: [
      {
        prompt: "The settings dialog has three different paddings. Make them the same.",
        reply: "All sections now use the 16 px padding from the design tokens.",
        steps: ["Read web/src/settings/SettingsDialog.tsx", "Edited web/src/settings/settings.css"],
      },
      {
        prompt: "Group the toggles under headings.",
        reply: "I grouped them under **Notifications**, **Appearance** and **Privacy**.",
        steps: ["Edited web/src/settings/SettingsDialog.tsx"],
      },
      {
        prompt: "Escape should close it.",
        reply: "Escape closes the dialog now and focus goes back to the settings button.",
        steps: ["Edited web/src/settings/SettingsDialog.tsx", "Ran npx vitest run settings"],
      },
      {
        prompt: "Tab order skips the last toggle.",
        reply: "Fixed: the last toggle had `tabIndex={-1}` left over from a test.",
        steps: ["Edited web/src/settings/Toggle.tsx"],
      },
      {
        prompt: "Run the settings tests.",
        reply: "All 14 settings tests pass.",
        steps: ["Ran npx vitest run settings"],
      },
      {
        prompt: "Now make the dialog remember the last tab.",
        reply: "It keeps the last tab in local storage under `settings.lastTab`.",
        steps: ["Edited web/src/settings/SettingsDialog.tsx", "Edited web/src/lib/storageKeys.ts"],
      },
      {
        prompt: "Only for this session, not forever.",
        reply: "Switched to session storage, so a new window starts on the first tab.",
        steps: ["Edited web/src/settings/SettingsDialog.tsx"],
      },
      {
        prompt: "Good. Commit it.",
        reply: "Committed as “Settings: remember the last tab for the session”.",
        steps: [
          "Ran git add -A",
          "Ran git commit -m 'Settings: remember the last tab for the session'",
        ],
      },
    ],
    imported: { hoursAgo: 8 * D, turns: 5 },
  },
  {
    runtime: "claude-code",
    sessionId: SESSION.fails,
    title: "Migrate settings to the new store",
    folder: FOLDERS.app,
    gitBranch: "settings-store",
    startedHoursAgo: 2 * D,
    turns: quick(
      "Move the settings out of the old context and into the new store.",
      "Settings now live in `lib/settings/store.ts`; the old context is gone.",
      [
        "Does anything still import the old context?",
        "Nothing does: I removed the last two imports.",
      ],
    ),
  },
  {
    runtime: "claude-code",
    sessionId: SESSION.long,
    title: "Move the message list to the shared row renderer",
    folder: FOLDERS.app,
    gitBranch: "message-rows",
    startedHoursAgo: 9 * D,
    gapHours: 0.25,
    turns: longTurns(),
  },
  {
    runtime: "claude-code",
    sessionId: SESSION.steps,
    title: "Fix the flaky upload test",
    folder: FOLDERS.app,
    gitBranch: "fix-upload-flake",
    startedHoursAgo: 1 * D + 6,
    turns: [
      {
        prompt: "The upload test fails about one run in ten. Here's the CI screenshot.",
        images: 1,
        reply:
          "The test waits for the progress bar with a fixed 500 ms sleep. On a slow runner the upload hasn't started yet, so the bar isn't there. I'll wait for the upload event instead.",
        steps: [
          "Read web/e2e/upload.spec.ts",
          "Read web/src/files/upload/useUpload.ts",
          "Grep waitForTimeout in web/e2e",
          "Read web/e2e/helpers/files.ts",
          "Edited web/e2e/upload.spec.ts",
          "Ran npx playwright test upload --repeat-each 20",
          "Read test-results/upload-retry1/trace.zip",
          "Edited web/e2e/helpers/files.ts",
          "Ran npx playwright test upload --repeat-each 20",
          "Ran npx playwright test files",
          "Ran npm run lint",
        ],
      },
      {
        prompt: "These two screenshots are from before and after. Same thing?",
        images: 2,
        reply: "Yes: both are the old sleep. With the event wait it passed 40 runs in a row.",
        steps: ["Ran npx playwright test upload --repeat-each 40"],
      },
    ],
  },
  {
    runtime: "codex",
    sessionId: SESSION.codex,
    title: "Speed up the desktop build in CI",
    folder: FOLDERS.app,
    gitBranch: "ci-cache",
    startedHoursAgo: 6 * D,
    turns: [
      {
        prompt:
          "CI takes 12 minutes and most of it is the desktop build. Can we cache it? The cache service wants CACHE_TOKEN=ghp_4f9Kx2LmQ8vZt7RwYp3NcB6dHs1JeU0aQ.",
        reply:
          "The Rust target folder wasn't cached. I added a cache keyed on `Cargo.lock`; a warm build now takes under 4 minutes. Put the token in the repository's secrets rather than the workflow file.",
        steps: ["Read .github/workflows/ci.yml", "Edited .github/workflows/ci.yml"],
      },
      {
        prompt: "And the web build?",
        reply: "It was already cached. I left it alone.",
        steps: ["Read .github/workflows/ci.yml"],
      },
    ],
  },
  ...(
    [
      [
        "claude-code",
        "Add a dark mode toggle to settings",
        "Add a dark mode toggle next to the theme picker.",
        "Added it; it follows the system until you pick one.",
        "dark-toggle",
        5 * D,
      ],
      [
        "claude-code",
        "Explain the realtime reconnect logic",
        "How does the realtime channel reconnect after a drop?",
        "It backs off from 1 s to 30 s and replays missed events from the last sequence number.",
        null,
        7 * D,
      ],
      [
        "codex",
        "Rename workspace to team in the copy",
        "Find every place the UI says workspace where it means team.",
        "There are 23. I changed the 19 that mean the team and left the 4 about the folder.",
        "copy-team",
        8 * D,
      ],
      [
        "claude-code",
        "Profile the sidebar with 500 rooms",
        "The sidebar is slow with 500 rooms. Profile it.",
        "Each row re-rendered on every presence change. Memoising the row fixed it: 4 ms per update instead of 60.",
        "sidebar-perf",
        10 * D,
      ],
      [
        "claude-code",
        "Write tests for the date labels",
        "Add tests for Today, Yesterday and dates from last year.",
        "Added 12 cases, including the first of January and a time zone west of UTC.",
        "date-tests",
        11 * D,
      ],
      [
        "codex",
        "Bump the Electron-free shell dependencies",
        "Update the shell's dependencies to their latest patch versions.",
        "Updated 7 packages; nothing needed code changes.",
        "deps",
        13 * D,
      ],
      [
        "claude-code",
        "Find why the composer loses its draft",
        "The composer sometimes loses its draft when I switch rooms.",
        "The draft was saved on blur, which doesn't fire when the room changes. It's saved on every change now, debounced 300 ms.",
        "draft-fix",
        14 * D,
      ],
      [
        "claude-code",
        "Add keyboard shortcuts help",
        "Add a dialog that lists the keyboard shortcuts.",
        "Press ? anywhere outside a text field to open it.",
        "shortcuts",
        15 * D,
      ],
      [
        "codex",
        "Clean up unused CSS",
        "Remove CSS classes that nothing uses any more.",
        "Removed 41 unused classes, 6 KB less.",
        "css-clean",
        16 * D,
      ],
      [
        "claude-code",
        "Make file previews lazy",
        "Only load file previews when they scroll into view.",
        "Previews now load when they come within 200 px of the viewport.",
        "lazy-previews",
        17 * D,
      ],
      [
        "claude-code",
        "Review the onboarding copy",
        "Read the onboarding screens and suggest shorter copy.",
        "Here are shorter versions for all five screens; the longest drops from 48 to 21 words.",
        null,
        18 * D,
      ],
      [
        "codex",
        "Add retries to the link preview fetch",
        "Link previews fail on flaky sites. Add a retry.",
        "One retry after 2 s, and a failed preview no longer blocks the message.",
        "preview-retry",
        19 * D,
      ],
      [
        "claude-code",
        "Set up the benchmark script",
        "Add a benchmark for building the room list.",
        "`make bench` now runs it; 5,000 rooms take 38 ms.",
        "bench",
        20 * D,
      ],
      [
        "claude-code",
        "Fix the emoji picker search",
        "Searching :thumbs doesn't find 👍.",
        "The search only matched the start of names. It matches any word now.",
        "emoji-search",
        21 * D,
      ],
      [
        "codex",
        "Split the API client into modules",
        "The API client file is 1,200 lines. Split it up.",
        "Split into request, conversations, agents and files; the public names are unchanged.",
        "api-split",
        22 * D,
      ],
      [
        "claude-code",
        "Investigate the memory leak in threads",
        "Memory grows every time I open and close a thread.",
        "A scroll listener wasn't removed. Fixed, and the heap stays flat over 100 opens.",
        "thread-leak",
        24 * D,
      ],
      [
        "claude-code",
        "Add the pinned messages panel",
        "Show pinned messages in a side panel.",
        "Added it behind the pin button in the header, newest first.",
        "pins-panel",
        26 * D,
      ],
      [
        "codex",
        "Translate the error messages review",
        "List every error message the client shows.",
        "There are 87; I put them in a table with where each appears.",
        null,
        28 * D,
      ],
      [
        "claude-code",
        "Make the avatar colours accessible",
        "Some avatar colours fail contrast with white initials.",
        "Adjusted 5 of the 16 colours; all pass 4.5:1 now.",
        "avatar-contrast",
        30 * D,
      ],
      [
        "claude-code",
        "Document the stand-in server controls",
        "Write down what each control route of the stand-in does.",
        "Added a table to docs/standin.md with all 42 routes.",
        "docs-standin",
        33 * D,
      ],
    ] as const
  ).map(([runtime, title, prompt, reply, branch, hours], i): SeedSession => ({
    runtime,
    sessionId:
      runtime === "codex"
        ? `rollout-${(0x5a10c000 + i * 7919).toString(16)}-4e2b-9c01-${(i + 10).toString(16).padStart(4, "0")}`
        : `${(0x3c20a000 + i * 7919).toString(16)}-7d1e-4a6b-8f03-${(i + 10).toString(16).padStart(4, "0")}`,
    title,
    folder: FOLDERS.app,
    gitBranch: branch,
    startedHoursAgo: hours,
    turns: quick(prompt, reply, ["Run the tests.", "They pass."]),
  })),
  {
    runtime: "claude-code",
    sessionId: "c4e7a2d9-8b13-4f50-a6e2-5d0c9b3f7a41",
    title: "Try the new router in a scratch app",
    folder: FOLDERS.otherApp,
    gitBranch: "main",
    startedHoursAgo: 3 * D,
    turns: quick(
      "Set up a scratch app with the new router.",
      "It's running on port 5174 with two routes.",
    ),
  },
  {
    runtime: "codex",
    sessionId: "rollout-f18b3c07-2a9d-4e6c-b5f1-7e0d4a2c9b83",
    title: "Scratch: compare form libraries",
    folder: FOLDERS.otherApp,
    gitBranch: null,
    startedHoursAgo: 15 * D,
    turns: quick(
      "Compare three form libraries for size and validation.",
      "The smallest is 9 KB; only one validates on the server too.",
    ),
  },
  {
    runtime: "claude-code",
    sessionId: "0f6d2b8e-4c91-4a37-9e5b-c2a8f1d7e304",
    title: "Old experiment with virtual lists",
    folder: FOLDERS.otherApp,
    gitBranch: "virtual",
    startedHoursAgo: 45 * D,
    folderGone: true,
    turns: quick("Try a virtual list with 10,000 rows.", "Scrolling stays at 60 fps."),
  },
  {
    runtime: "claude-code",
    sessionId: "9a2c5e7f-3b18-4d64-8a0e-f1c7b3d5e926",
    title: "Summarise my meeting notes",
    folder: FOLDERS.notes,
    gitBranch: null,
    startedHoursAgo: 2 * D + 3,
    turns: quick(
      "Summarise this week's meeting notes in five bullets.",
      "- 0.7 moves to Thursday\n- Icons by Tuesday\n- Signing cert renewal\n- Import limit stays at 20\n- Weekly digest on Fridays",
    ),
  },
  {
    runtime: "codex",
    sessionId: "rollout-6e1f9d3a-7c24-4b85-a0e9-2d5b8c1f4a67",
    title: "Tidy the reading list",
    folder: FOLDERS.notes,
    gitBranch: null,
    startedHoursAgo: 20 * D,
    turns: quick("Sort my reading list by topic.", "Sorted into 4 topics; 3 links were dead."),
  },
];

/** Mira's chat with Scout: one earlier conversation of her own; the imports come from SESSIONS. */
export const EARLIER_CONVERSATION = {
  hoursAgo: 6 * D,
  messages: [
    { who: "mira", body: "What changed in the upload flow since 0.6.8?" },
    {
      who: "scout",
      body: "Three things: uploads resume after a dropped connection, the progress bar no longer stalls at 99%, and files over 2 GB are refused up front with a clear message.",
    },
    { who: "mira", body: "Can you draft a changelog line for each?" },
    {
      who: "scout",
      body: "### Fixed\n- Uploads resume after a dropped connection.\n- The progress bar no longer stalls at 99%.\n\n### Changed\n- Files over 2 GB are refused before the upload starts.",
    },
  ] as { who: "mira" | "scout"; body: string }[],
};
