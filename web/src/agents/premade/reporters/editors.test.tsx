import { render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useState } from "react";
import { member } from "../../../lib/live/testing";
import { settingsHarness, type Harness } from "../../../settings/harness";
import { AskersChooser } from "./AskersChooser";
import type { AskersFields } from "./client";
import { FixedAccessRows } from "./FixedAccessRows";
import { FolderEditor } from "./FolderEditor";
import { emptyRow, type FolderRow } from "./folders";

describe("the folder editor", () => {
  let latest: FolderRow[] = [];
  function Editor({ start }: { start: FolderRow[] }) {
    const [rows, setRows] = useState(start);
    latest = rows;
    return <FolderEditor rows={rows} onChange={setRows} computer={null} />;
  }

  it("names a folder after its path until another name is typed", async () => {
    render(<Editor start={[emptyRow("TODO.md")]} />);
    const path = screen.getByLabelText("Folder 1");
    expect(path).toHaveAttribute("placeholder", "~/code/hollin-api");
    await userEvent.type(path, "~/code/api/");
    expect(screen.getByLabelText("Name of folder 1")).toHaveValue("api");

    const name = screen.getByLabelText("Name of folder 1");
    await userEvent.clear(name);
    await userEvent.type(name, "Our API");
    await userEvent.clear(path);
    await userEvent.type(path, "~/code/web");
    expect(name).toHaveValue("Our API");

    const notes = screen.getByLabelText("Notes files in folder 1");
    expect(notes).toHaveValue("TODO.md");
    expect(notes).toHaveAttribute("spellcheck", "false");
    expect(latest[0]).toMatchObject({ path: "~/code/web", name: "Our API", notes: "TODO.md" });
  });

  it("adds up to ten folders, and removes any but the last one left", async () => {
    render(<Editor start={[{ ...emptyRow(), path: "~/one", name: "one" }]} />);
    expect(screen.queryByRole("button", { name: "Remove folder 1" })).not.toBeInTheDocument();

    const add = screen.getByRole("button", { name: "Add a folder" });
    for (let i = 0; i < 9; i++) await userEvent.click(add);
    expect(latest).toHaveLength(10);
    expect(latest[9]).toMatchObject({ path: "", name: "", notes: "" });
    expect(screen.queryByRole("button", { name: "Add a folder" })).not.toBeInTheDocument();

    await userEvent.type(screen.getByLabelText("Folder 2"), "~/two");
    await userEvent.click(screen.getByRole("button", { name: "Remove folder 1" }));
    expect(latest).toHaveLength(9);
    expect(latest[0]).toMatchObject({ path: "~/two", name: "two" });
    expect(screen.getByRole("button", { name: "Add a folder" })).toBeInTheDocument();
  });
});

describe("the askers chooser", () => {
  let harness: Harness;
  afterEach(() => harness.fetch.restore());

  let latest: AskersFields;
  function Chooser({ start }: { start: AskersFields }) {
    const [value, setValue] = useState(start);
    latest = value;
    return <AskersChooser value={value} onChange={setValue} ownerId="m-me" />;
  }

  function show(start: AskersFields, people = true, rooms = true) {
    harness = settingsHarness({
      members: people
        ? [
            member({ id: "m-tomas", displayName: "Tomás Berg", handle: "tomas" }),
            member({ id: "m-ada", displayName: "Ada Lovelace", handle: "ada" }),
            member({ id: "a-bot", kind: "agent", displayName: "Scout", handle: "scout" }),
          ]
        : [],
    });
    harness.fetch.routes["GET /api/conversations"] = {
      json: rooms
        ? [
            { id: "r-web", kind: "room", name: "web", memberIds: ["m-me", "m-ada"] },
            { id: "r-launch", kind: "room", name: "launch", memberIds: ["m-me"] },
            { id: "d-1", kind: "dm", memberIds: ["m-me", "m-ada"] },
          ]
        : [],
    };
    render(<Chooser start={start} />, { wrapper: harness.Wrapper });
  }

  it("lists everyone but the owner to choose from, and counts the chosen", async () => {
    show({ askers: "people", askerMembers: [], askerRooms: [] });
    expect(await screen.findByRole("checkbox", { name: "Ada Lovelace" })).toBeInTheDocument();
    const people = screen.getByRole("region", { name: "People" });
    expect(
      within(people)
        .getAllByRole("checkbox")
        .map((c) => c.getAttribute("aria-label")),
    ).toEqual(["Ada Lovelace", "Tomás Berg"]);
    expect(within(people).getByText("@tomas")).toBeInTheDocument();
    expect(within(people).getByText("Nobody yet: only you can ask.")).toBeInTheDocument();

    await userEvent.click(screen.getByRole("checkbox", { name: "Tomás Berg" }));
    expect(within(people).getByText("1 chosen.")).toBeInTheDocument();
    expect(latest.askerMembers).toEqual(["m-tomas"]);
    expect(screen.getByRole("radio", { name: /Everyone in Atlas/ })).toBeInTheDocument();
  });

  it("lists the rooms by name with their members", async () => {
    show({ askers: "rooms", askerMembers: ["m-ada"], askerRooms: [] });
    const rooms = await screen.findByRole("region", { name: "Rooms" });
    expect(await within(rooms).findByRole("checkbox", { name: "#launch" })).toBeInTheDocument();
    expect(
      within(rooms)
        .getAllByRole("checkbox")
        .map((c) => c.getAttribute("aria-label")),
    ).toEqual(["#launch", "#web"]);
    expect(within(rooms).getByText("1 member")).toBeInTheDocument();
    expect(within(rooms).getByText("2 members")).toBeInTheDocument();
    expect(within(rooms).getByText("Pick at least one.")).toBeInTheDocument();

    await userEvent.click(screen.getByRole("checkbox", { name: "#web" }));
    expect(latest).toEqual({ askers: "rooms", askerMembers: ["m-ada"], askerRooms: ["r-web"] });
  });

  it("says when there is nobody and no room to choose", async () => {
    show({ askers: "people", askerMembers: [], askerRooms: [] }, false, false);
    expect(await screen.findByText("Nobody else is in this workspace yet.")).toBeInTheDocument();
    await userEvent.click(screen.getByRole("radio", { name: /Members of rooms you choose/ }));
    expect(screen.getByText("You're not in any rooms yet.")).toBeInTheDocument();
    await userEvent.click(screen.getByRole("radio", { name: /Everyone in Atlas/ }));
    expect(screen.queryByRole("region")).not.toBeInTheDocument();
    expect(latest.askers).toBe("workspace");
  });
});

it("tells someone else's reporter's fixed access by its owner's first name", () => {
  const { rerender } = render(<FixedAccessRows />);
  expect(screen.getByText("From your computer")).toBeInTheDocument();
  rerender(<FixedAccessRows ownerName="Mira Sol" />);
  expect(screen.getByText("From Mira's computer")).toBeInTheDocument();
  expect(
    screen.getByText(
      "Only the folders Mira picked, and never files that may hold credentials (.env, keys)",
    ),
  ).toBeInTheDocument();
});
