import { act, fireEvent, screen } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import type { RecordedRequest } from "../lib/api/testing";
import { ME, OTHER, mountInWorkspace, restoreFetch } from "../messages/actions/testWorkspace";
import { makeZip } from "../lib/zip/testing";
import { SkillsPage } from "./SkillsPage";

afterEach(restoreFetch);

const SKILL_MD = "---\nname: notes\ndescription: Notes\n---\n";

/** A server holding `notes` at v1: an upload of the same content keeps it, another adds one. */
async function mount(role = "owner") {
  let version = 1;
  const uploads: unknown[] = [];
  const listed = () => [
    {
      name: "notes",
      description: "Notes",
      version,
      versions: version,
      files: 1,
      size: SKILL_MD.length,
      uploadedBy: ME.id,
      uploadedAt: new Date().toISOString(),
    },
  ];
  const mounted = await mountInWorkspace(<SkillsPage />, {
    members: [{ ...ME, role }, OTHER],
    routes: {
      "GET /api/skills": () => ({ json: listed() }),
      "POST /api/skills": (req: RecordedRequest) => {
        uploads.push(req.body);
        const body = req.body as { files: { path: string; base64: string }[] };
        if (atob(body.files[0]!.base64) !== SKILL_MD) version += 1;
        return { json: { name: "notes", version } };
      },
    },
  });
  return { ...mounted, uploads };
}

const input = (kind: "zip" | "folder") =>
  document.querySelector<HTMLInputElement>(`input[data-skill-upload="${kind}"]`)!;

async function pick(kind: "zip" | "folder", files: File[]) {
  await act(async () => {
    fireEvent.change(input(kind), { target: { files } });
  });
}

function inFolder(path: string, text: string): File {
  const file = new File([text], path.split("/").pop()!);
  Object.defineProperty(file, "webkitRelativePath", { value: path });
  return file;
}

const zipOf = (files: Record<string, string>) =>
  new File(
    [
      new Uint8Array(
        makeZip(Object.entries(files).map(([name, data]) => ({ name, data, method: 8 }))),
      ),
    ],
    "skill.zip",
  );

describe("Skills page", () => {
  it("tells an unchanged upload from a new version, judged by the list read before", async () => {
    const { uploads } = await mount();
    expect(await screen.findByText("1 skill")).toBeTruthy();
    expect(screen.getByText(/^v1 · 1 file · \d+ B · Nelka, today$/)).toBeTruthy();

    await pick("folder", [
      inFolder("notes/SKILL.md", SKILL_MD),
      inFolder("notes/.DS_Store", "junk"),
    ]);
    expect(await screen.findByText("notes hasn't changed since v1")).toBeTruthy();
    expect(uploads[0]).toEqual({ files: [{ path: "SKILL.md", base64: btoa(SKILL_MD) }] });

    await pick("zip", [zipOf({ "SKILL.md": `${SKILL_MD}More.\n` })]);
    expect(
      await screen.findByText("notes is now v2. Agents with it get it on their next run."),
    ).toBeTruthy();
    expect(await screen.findByText(/^v2 \(2 versions\)/)).toBeTruthy();
    expect(screen.getByRole("button", { name: "Undo v2" })).toBeTruthy();
  });

  it("refuses what it can't send without asking the server", async () => {
    const { uploads } = await mount();
    await screen.findByText("1 skill");
    await pick("zip", [new File(["not a zip at all, just text"], "x.zip")]);
    expect(await screen.findByText("That isn't a .zip file.")).toBeTruthy();
    await pick("folder", [inFolder("notes/.DS_Store", "x")]);
    expect(await screen.findByText("That folder is empty.")).toBeTruthy();
    expect(uploads).toEqual([]);
  });

  it("lists the skills for others without the owners' buttons", async () => {
    await mount("member");
    expect(await screen.findByText("Workspace owners add skills.")).toBeTruthy();
    expect(screen.queryByRole("button", { name: "Upload a folder" })).toBeNull();
    expect(screen.queryByRole("button", { name: "Remove" })).toBeNull();
    expect(screen.getByText("notes")).toBeTruthy();
  });
});
