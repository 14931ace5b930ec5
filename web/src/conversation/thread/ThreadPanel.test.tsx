import { fireEvent, screen, waitFor, within } from "@testing-library/react";
import { conversation, message } from "../../lib/live/testing";
import { setStorageForTests } from "../../lib/prefs/storage";
import { memoryStorage } from "../../lib/prefs/testing";
import { OTHER, ROOM, mountInWorkspace, restoreFetch } from "../../messages/actions/testWorkspace";
import { ThreadPanel } from "./ThreadPanel";

beforeEach(() => setStorageForTests(memoryStorage(new Map())));
afterEach(() => {
  restoreFetch();
  setStorageForTests(null);
});

vi.setConfig({ testTimeout: 15_000 });

const root = message({
  id: "m-root",
  roomId: ROOM.id,
  authorMemberId: OTHER.id,
  body: "Where do we start?",
});
const replies = [
  message({ id: "m-r1", roomId: ROOM.id, parentId: root.id, body: "Here." }),
  message({ id: "m-r2", roomId: ROOM.id, parentId: root.id, body: "And here." }),
];

async function mount(room = ROOM, follow = { following: false, muted: false }) {
  const mounted = await mountInWorkspace(<ThreadPanel rootId={root.id} onClose={() => {}} />, {
    conversations: [room],
    routes: {
      "GET /api/messages/m-root/thread": { json: { root: { ...root, roomId: room.id }, replies } },
      "GET /api/inbox/threads/m-root": { json: follow },
      "PUT /api/inbox/threads/m-root": (req) => ({
        json: { ...follow, ...(req.body as object) },
      }),
      "GET /api/inbox/threads/m-root/unread": { json: { unreadIds: ["m-r2"] } },
    },
  });
  await waitFor(() => expect(panel().textContent).toContain("2 replies"));
  return mounted;
}

const panel = () => screen.getByRole("complementary", { name: "Thread" });
const toast = () => document.querySelector(".pm-toast")?.textContent;

describe("the thread panel", () => {
  it("names the place and who started it, and asks which replies are unread", async () => {
    const { fetch } = await mount();
    expect(panel().textContent).toContain("#general · started by Tomás Ruiz");
    expect(fetch.requests.some((r) => r.url.endsWith("/api/inbox/threads/m-root/unread"))).toBe(
      true,
    );
    await waitFor(() =>
      expect(
        panel().querySelector('[data-unread-message], [data-message-id="m-r2"]'),
      ).not.toBeNull(),
    );
  });

  it("follows and mutes, with their toasts", async () => {
    await mount();
    const followButton = await within(panel()).findByRole("button", { name: "Follow" });
    expect(followButton.title).toBe("Get its replies in Activity › Threads");
    fireEvent.click(followButton);
    await waitFor(() => expect(toast()).toBe("Following"));
    const following = within(panel()).getByRole("button", { name: "Following" });
    expect(following.title).toBe("You get its replies in Activity. Click to unfollow.");
    fireEvent.click(
      within(panel()).getByRole("button", { name: "Mute: only @mentions of you come through" }),
    );
    await waitFor(() => expect(toast()).toBe("Muted. Only @mentions of you come through."));
    expect(
      within(panel()).getByRole("button", {
        name: "Muted: only @mentions of you come through. Unmute",
      }),
    ).toBeTruthy();
  });

  it("shows the archived note instead of a composer in an archived room", async () => {
    await mount(conversation({ ...ROOM, archivedAt: "2026-01-01T00:00:00Z" }));
    expect(panel().textContent).toContain("This room is archived. Restore it to post.");
  });
});
