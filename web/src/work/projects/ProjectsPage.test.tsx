import { screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, describe, expect, it } from "vitest";
import { renderInWorkspace, type MountedWorkspace } from "../../messages/row/testing";
import { detail, summary } from "./fixtures";
import { ProjectOverview } from "./Overview";
import { ProjectsPage } from "./ProjectsPage";

let mounted: MountedWorkspace | null = null;
afterEach(() => {
  mounted?.unmount();
  mounted?.fetch.restore();
  mounted = null;
});

const gets = (m: MountedWorkspace, path: string) =>
  m.fetch.requests.filter((r) => r.method === "GET" && new URL(r.url).pathname === path).length;

describe("a project the viewer isn't in", () => {
  const listedOnly = summary({ myRole: null, visibility: "listed" });
  it.each([
    [
      "the Projects page",
      <ProjectsPage key="page" />,
      // The page opens nothing by itself when the viewer is in no project.
      async () => {
        const list = await screen.findByRole("navigation", { name: "Projects" });
        await userEvent.click(await within(list).findByRole("button", { name: /Atlas/ }));
      },
    ],
    [
      "the Overview",
      <ProjectOverview key="overview" projectId="p-1" onLeft={() => {}} />,
      async () => {},
    ],
  ])("shows only the note on %s, never its sections", async (_, ui, open) => {
    mounted = renderInWorkspace(ui, {
      features: ["projects", "project-tasks"],
      routes: {
        "GET /api/projects": { json: [listedOnly] },
        "GET /api/projects/p-1": { json: listedOnly },
      },
    });
    await open();
    expect(await screen.findByText(/You're not in this project\./)).toBeInTheDocument();
    for (const name of ["People", "Tasks", "Repositories", "Rooms", "Agents", "Knowledge"])
      expect(screen.queryByRole("region", { name })).not.toBeInTheDocument();
    expect(screen.queryByRole("button", { name: /Leave project/ })).not.toBeInTheDocument();
  });
});

describe("the Projects page", () => {
  it("lists the viewer's projects first, opens the first, and counts the listed ones", async () => {
    mounted = renderInWorkspace(<ProjectsPage />, {
      features: ["projects"],
      routes: {
        "GET /api/projects": {
          json: [
            summary({ id: "p-2", name: "Borealis", myRole: null, visibility: "listed" }),
            summary({ state: "archived" }),
          ],
        },
        "GET /api/projects/p-1": { json: detail({ state: "archived" }) },
      },
    });
    expect(await screen.findByText("1 you're in · 1 more listed")).toBeInTheDocument();
    const list = screen.getByRole("navigation", { name: "Projects" });
    expect(
      within(list)
        .getAllByRole("button")
        .map((b) => b.textContent),
    ).toEqual(["AtlasArchivedThe new site", "BorealisThe new site"]);
    expect(await screen.findByRole("region", { name: "People" })).toBeInTheDocument();
    expect(screen.getByText("Members only · Archived · You're a maintainer")).toBeInTheDocument();
  });

  it("reloads the list on any project's change and the detail only on its own", async () => {
    const m = (mounted = renderInWorkspace(<ProjectsPage />, {
      features: ["projects"],
      routes: {
        "GET /api/projects": { json: [summary()] },
        "GET /api/projects/p-1": { json: detail() },
      },
    }));
    await screen.findByRole("region", { name: "People" });
    const list = gets(m, "/api/projects");
    const one = gets(m, "/api/projects/p-1");
    m.push({ type: "project.changed", projectId: "p-9" });
    await waitFor(() => expect(gets(m, "/api/projects")).toBe(list + 1));
    expect(gets(m, "/api/projects/p-1")).toBe(one);
    m.push({ type: "project.changed", projectId: "p-1" });
    await waitFor(() => expect(gets(m, "/api/projects/p-1")).toBe(one + 1));
  });

  it("takes a detail from an action's answer, and reloads when the answer is anything else", async () => {
    const m = (mounted = renderInWorkspace(<ProjectsPage />, {
      features: ["projects"],
      routes: {
        "GET /api/projects": { json: [summary()] },
        "GET /api/projects/p-1": {
          json: detail({ rooms: [{ roomId: "r-1", name: "general", shared: false }] }),
        },
        "DELETE /api/projects/p-1/rooms/r-1": { json: detail() },
        "PUT /api/projects/p-1/rooms/r-1": { json: { ok: true } },
      },
    }));
    const rooms = await screen.findByRole("region", { name: "Rooms" });
    const before = gets(m, "/api/projects/p-1");
    await userEvent.click(within(rooms).getByRole("button", { name: "Unlink room" }));
    await waitFor(() => expect(within(rooms).queryByText("#general")).not.toBeInTheDocument());
    expect(gets(m, "/api/projects/p-1")).toBe(before);

    await userEvent.click(within(rooms).getByRole("button", { name: /Link a room/ }));
    await userEvent.click(await screen.findByRole("option", { name: /general/ }));
    await userEvent.click(within(rooms).getByRole("button", { name: "Link" }));
    await waitFor(() => expect(gets(m, "/api/projects/p-1")).toBe(before + 1));
  });

  it("shows a failed action's message and keeps the project as it was", async () => {
    mounted = renderInWorkspace(<ProjectsPage />, {
      features: ["projects"],
      routes: {
        "GET /api/projects": { json: [summary()] },
        "GET /api/projects/p-1": {
          json: detail({ rooms: [{ roomId: "r-1", name: "general", shared: false }] }),
        },
        "DELETE /api/projects/p-1/rooms/r-1": {
          status: 403,
          json: { error: "Only maintainers unlink rooms." },
        },
      },
    });
    const rooms = await screen.findByRole("region", { name: "Rooms" });
    await userEvent.click(within(rooms).getByRole("button", { name: "Unlink room" }));
    expect(await screen.findByRole("alert")).toHaveTextContent("Only maintainers unlink rooms.");
    expect(within(rooms).getByText("#general")).toBeInTheDocument();
  });

  it("goes back to the list when the viewer leaves their last project", async () => {
    let left = false;
    mounted = renderInWorkspace(<ProjectsPage />, {
      features: ["projects"],
      routes: {
        "GET /api/projects": () => ({ json: left ? [] : [summary({ myRole: "member" })] }),
        "GET /api/projects/p-1": { json: detail({ myRole: "member" }) },
        "DELETE /api/projects/p-1/members/m-me": () => {
          left = true;
          return { json: {} };
        },
      },
    });
    await userEvent.click(await screen.findByRole("button", { name: "Leave project" }));
    expect(await screen.findByText(/No projects yet\./)).toBeInTheDocument();
    expect(screen.getByText("Pick a project.")).toBeInTheDocument();
  });

  it("deselects a project whose detail fails to load", async () => {
    mounted = renderInWorkspace(<ProjectsPage />, {
      features: ["projects"],
      routes: {
        "GET /api/projects": { json: [summary()] },
        "GET /api/projects/p-1": { status: 404, json: { error: "That project is gone." } },
      },
    });
    expect(await screen.findByRole("alert")).toHaveTextContent("That project is gone.");
    expect(screen.getByText("Pick a project.")).toBeInTheDocument();
  });
});
