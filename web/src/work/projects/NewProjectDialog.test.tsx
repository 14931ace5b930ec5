import { screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { FakeReply } from "../../lib/api/testing";
import { member } from "../../lib/live/testing";
import { renderInWorkspace, viewer, type MountedWorkspace } from "../../messages/row/testing";
import { detail } from "./fixtures";
import { NewProjectDialog } from "./NewProjectDialog";

let mounted: MountedWorkspace | null = null;
afterEach(() => {
  mounted?.unmount();
  mounted?.fetch.restore();
  mounted = null;
});

const bo = member({ id: "m-bo", handle: "bo", displayName: "Bo Reyes" });
const cy = member({ id: "m-cy", handle: "cy", displayName: "Cy Okafor" });

function open(create: FakeReply, features = ["projects", "task-refs"], extra = {}) {
  const onCreated = vi.fn();
  mounted = renderInWorkspace(<NewProjectDialog onClose={() => {}} onCreated={onCreated} />, {
    features,
    members: [viewer, bo, cy],
    routes: { "POST /api/projects": create, ...extra },
  });
  return onCreated;
}

const posted = () =>
  mounted!.fetch.requests.filter((r) => r.method === "POST" && r.url.endsWith("/api/projects"));

describe("the New project dialog", () => {
  it("suggests a key from the name and keeps only what a key may hold", async () => {
    open({ json: detail() });
    const key = await screen.findByPlaceholderText("ATL");
    expect(screen.getByText("ATL-1, ATL-2, ATL-3…")).toBeInTheDocument();
    await userEvent.type(screen.getByLabelText("Name the project"), "My first project");
    expect(key).toHaveAttribute("placeholder", "MFP");
    await userEvent.type(key, "1ab");
    expect(key).toHaveValue("1AB");
    expect(screen.getByText(/A key is two to five letters or digits/)).toBeInTheDocument();
    expect(screen.getByRole("button", { name: "Create project" })).toBeDisabled();
    await userEvent.clear(key);
    await userEvent.type(key, "atl-2b");
    expect(key).toHaveValue("ATL2B");
    expect(screen.getByText("ATL2B-1, ATL2B-2, ATL2B-3…")).toBeInTheDocument();
  });

  it.each([
    ["with task references and a typed key", ["task-refs"], "ops", { key: "OPS" }],
    ["with task references and no key", ["task-refs"], "", {}],
    ["without task references", [], null, {}],
  ])("sends the key only %s", async (_, features, typed, sent) => {
    const onCreated = open({ json: detail() }, features);
    await userEvent.type(await screen.findByLabelText("Name the project"), "  Ops  ");
    if (typed) await userEvent.type(screen.getByPlaceholderText("OPS"), typed);
    if (typed === null) expect(screen.queryByPlaceholderText("OPS")).not.toBeInTheDocument();
    await userEvent.click(screen.getByRole("button", { name: "Create project" }));
    await waitFor(() => expect(onCreated).toHaveBeenCalled());
    expect(posted()[0]!.body).toEqual({
      name: "Ops",
      description: "",
      visibility: "private",
      ...sent,
    });
  });

  it.each([
    ["a key the server refuses", 409, "OPS names another project.", "ops", "key"],
    ["a taken name", 409, "A project is already called Ops.", "", "name"],
    ["anything else", 500, "The server had a problem.", "ops", "toast"],
  ])("shows %s where it belongs and stays open", async (_, status, error, typed, place) => {
    const onCreated = open({ status, json: { error } });
    await userEvent.type(await screen.findByLabelText("Name the project"), "Ops");
    if (typed) await userEvent.type(screen.getByPlaceholderText("OPS"), typed);
    await userEvent.click(screen.getByRole("button", { name: "Create project" }));
    const shown = await screen.findByText(error);
    const field = (label: string) => screen.getByLabelText(label).closest(".pm-field")!;
    if (place === "key")
      expect(field("Its tasks are named in branches and pull requests")).toContainElement(shown);
    if (place === "name") expect(field("Name the project")).toContainElement(shown);
    if (place === "toast") expect(shown.closest(".pm-toast")).not.toBeNull();
    expect(onCreated).not.toHaveBeenCalled();
    expect(screen.getByRole("button", { name: "Create project" })).toBeEnabled();
  });

  it("adds the chosen people one by one and names those that failed in one toast", async () => {
    const onCreated = open({ json: detail({ name: "Ops" }) }, ["projects"], {
      "PUT /api/projects/p-1/members/m-bo": { status: 403, json: { error: "No." } },
      "PUT /api/projects/p-1/members/m-cy": { json: {} },
    });
    await userEvent.type(await screen.findByLabelText("Name the project"), "Ops");
    for (const name of ["Bo Reyes", "Cy Okafor"]) {
      await userEvent.click(screen.getByRole("button", { name: /Add people/ }));
      await userEvent.click(await screen.findByRole("option", { name }));
    }
    await userEvent.click(screen.getByRole("button", { name: "Leave Cy Okafor out" }));
    await userEvent.click(screen.getByRole("button", { name: /Add people/ }));
    await userEvent.click(await screen.findByRole("option", { name: "Cy Okafor" }));
    await userEvent.keyboard("{Control>}{Enter}{/Control}");
    await waitFor(() => expect(onCreated).toHaveBeenCalled());
    const puts = mounted!.fetch.requests.filter((r) => r.method === "PUT");
    expect(puts.map((r) => [new URL(r.url).pathname, r.body])).toEqual([
      ["/api/projects/p-1/members/m-bo", { role: "member" }],
      ["/api/projects/p-1/members/m-cy", { role: "member" }],
    ]);
    const toast = await screen.findByRole("alert");
    expect(
      within(toast).getByText(
        "Ops is made, but Bo Reyes couldn't be added. Add them from its Overview.",
      ),
    ).toBeInTheDocument();
  });
});
