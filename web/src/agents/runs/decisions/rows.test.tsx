import { act, screen } from "@testing-library/react";
import { NeedsSection, useNeedEntries } from "../../../activity/NeedsSection";
import { resetNeedRowsForTests } from "../../../activity/needs";
import { member } from "../../../lib/live/testing";
import {
  ALL_FEATURES,
  ME,
  mountInWorkspace,
  restoreFetch,
} from "../../../messages/actions/testWorkspace";
import { PermissionCard, RecoveryCard } from "../../lazy";
import { registerDecisionRows } from "./rows";

function Needs() {
  return <NeedsSection entries={useNeedEntries()} />;
}

afterEach(() => {
  restoreFetch();
  resetNeedRowsForTests();
});

it("puts the recovery and permission cards in Activity's list, and takes them out again", async () => {
  // The cards' chunk loads on demand; in this suite its first load can outlast a query's wait.
  await Promise.all([RecoveryCard.preload(), PermissionCard.preload()]);
  const undo = registerDecisionRows();
  const scout = member({
    id: "a-scout",
    kind: "agent",
    displayName: "Scout",
    agent: { ownerMemberId: ME.id },
  });
  const run = { id: "r-1", agentMemberId: "a-scout", status: "interrupted" };
  const m = await mountInWorkspace(<Needs />, {
    features: [...ALL_FEATURES, "run-leases"],
    members: [ME, scout],
    routes: {
      "GET /api/runs/interrupted": {
        json: [{ run, where: "#general", task: { title: "Fix login" } }],
      },
      "GET /api/permissions": {
        json: [
          { id: "p-1", agentMemberId: "a-scout", summary: "run the linter", status: "pending" },
        ],
      },
    },
  });
  act(() => m.sockets.last().connect());
  await act(async () => {});
  expect(
    await screen.findByRole("article", { name: "Scout was interrupted on “Fix login”" }),
  ).toBeInTheDocument();
  expect(
    screen.getByRole("article", { name: "Scout asks to: run the linter" }),
  ).toBeInTheDocument();

  act(() => undo());
  expect(screen.queryByRole("article")).toBeNull();
  expect(screen.getByText("Fix login")).toBeInTheDocument();
});
