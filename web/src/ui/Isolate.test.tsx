import { readFileSync } from "node:fs";
import { resolve } from "node:path";
import { render } from "@testing-library/react";
import type { ReactElement } from "react";
import { MemberRow } from "../admin/members/MemberRow";
import { RoomName } from "../automations/views/parts";
import { FilesBlock } from "../messages/files/FilesBlock";
import { renderInWorkspace } from "../messages/reactions/testing";
import { CardTitle } from "../messages/events/parts";
import { TaskRow } from "../work/view/TaskRow";
import { TodosProvider } from "../work/todos/store";
import { todo } from "../work/todos/store/testing";
import { restoreFetch } from "../messages/actions/testWorkspace";
import { Echo, EchoText } from "./Echo";
import { Isolate } from "./Isolate";
import { ToastProvider } from "./Toast";

// "txt.exe" behind a right-to-left override: shown loose, it reads "exe.txt" and turns the
// words after it around as well.
const TURNED = "\u202etxt.exe";

// The elements kit.css isolates by class, read from the stylesheet itself.
const ISOLATING = /:where\(((?:[^()]|\([^()]*\))*)\)\s*\{\s*unicode-bidi: isolate;/.exec(
  readFileSync(resolve(import.meta.dirname, "kit.css"), "utf8"),
)![1]!;

/**
 * The element that keeps `name` from the text around it: a bdi, or one the stylesheet isolates.
 * jsdom lays nothing out, so the check is on structure: the name is inside it, `after` is not.
 */
function expectIsolated(container: HTMLElement, name: string, after: string) {
  const walker = document.createTreeWalker(container, NodeFilter.SHOW_TEXT);
  let node = walker.nextNode();
  while (node && !node.textContent!.includes(name)) node = walker.nextNode();
  expect(node, `no text holds ${name}`).not.toBeNull();
  const isolating = node!.parentElement!.closest(`bdi, ${ISOLATING}`);
  expect(isolating, "the name sits loose in the sentence").not.toBeNull();
  expect(container.contains(isolating)).toBe(true);
  expect(isolating!.textContent).not.toContain(after);
  expect(container.textContent).toContain(after);
}

describe("Isolate", () => {
  it("puts a turning name in a bdi and leaves the sentence after it outside", () => {
    const { container } = render(
      <p>
        Remove <Isolate>{TURNED}</Isolate> from the room?
      </p>,
    );
    const bdi = container.querySelector("bdi")!;
    expect(bdi.textContent).toBe(TURNED);
    expect(bdi.nextSibling?.textContent).toBe(" from the room?");
  });

  it("leaves a name that can't turn anything as plain text, and nothing for no name", () => {
    const { container } = render(
      <p>
        Remove <Isolate>{"Ana"}</Isolate> now<Isolate>{null}</Isolate>
      </p>,
    );
    expect(container.innerHTML).toBe("<p>Remove Ana now</p>");
  });

  it("isolates typed values an EchoText repeats, whole or shortened", () => {
    const long = `${TURNED}${"x".repeat(200)}`;
    const { container } = render(
      <p>
        <EchoText text={`A room called ${TURNED} already exists.`} values={[TURNED]} />{" "}
        <Echo value={long} /> is too long.
      </p>,
    );
    expectIsolated(container, TURNED, "already exists.");
    expect(container.querySelectorAll("bdi")).toHaveLength(2);
    expect(container.querySelector(".pm-echo bdi")).not.toBeNull();
  });
});

describe("names in the shared rows stay apart from what follows them", () => {
  afterEach(() => restoreFetch());

  const member = {
    id: "m-1",
    kind: "human",
    displayName: TURNED,
    handle: "ana",
    role: "member",
    pronouns: "she/her",
  } as Parameters<typeof MemberRow>[0]["member"];

  it.each<[string, ReactElement, string, boolean]>([
    [
      "a member row",
      <ToastProvider key="m">
        <ul>
          <MemberRow
            member={member}
            index={0}
            measure={() => {}}
            self
            showEmail={false}
            agents={[]}
            viewer={{ meId: "m-2", isOwner: true, agentOwnership: false }}
            onOpen={() => {}}
            onMessage={() => {}}
            onEditProfile={() => {}}
            onRole={() => {}}
            onRemove={() => {}}
          />
        </ul>
      </ToastProvider>,
      "she/her",
      false,
    ],
    [
      "a room name",
      <p key="r">
        Posts in <RoomName name={TURNED} isPrivate={false} /> every Monday
      </p>,
      "every Monday",
      false,
    ],
    [
      "a card title",
      <p key="c">
        <CardTitle title={TURNED} source="github" url={null} className="pm-evcard__title" /> was
        merged
      </p>,
      "was merged",
      false,
    ],
    [
      "a file row",
      <div key="f">
        <FilesBlock files={[{ id: "f1", name: TURNED, contentType: "text/plain", url: "/f1" }]} />
        shared here
      </div>,
      "shared here",
      true,
    ],
    [
      "a task row",
      <TodosProvider key="t">
        <TaskRow
          item={{ task: todo({ id: "t-1", title: TURNED }) }}
          now={new Date(2026, 11, 16, 10, 0)}
          projectId={null}
          reload={() => {}}
          drop={() => {}}
        />
        after the task
      </TodosProvider>,
      "after the task",
      true,
    ],
  ])("%s", async (_, ui, after, inWorkspace) => {
    const container = inWorkspace ? (await renderInWorkspace(ui)).container : render(ui).container;
    expectIsolated(container, TURNED, after);
  });
});
