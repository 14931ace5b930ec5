import { act, render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { settingsHarness, type Harness } from "../../settings/harness";
import { EmailPage } from "./EmailPage";
import { MemoryPage } from "./MemoryPage";
import { StoragePage } from "./StoragePage";
import type { WorkspaceSettings } from "./types";

let harness: Harness;
afterEach(() => harness.fetch.restore());
vi.setConfig({ testTimeout: 15_000 });

const STORAGE = {
  endpoint: "https://acc.r2.cloudflarestorage.com",
  region: "auto",
  bucket: "team-files",
  accessKeyId: "AKIA1",
  secretSet: true,
  forcePathStyle: true,
  prefix: "",
};
const record = (over: Partial<WorkspaceSettings> = {}): WorkspaceSettings => ({
  storage: null,
  mail: null,
  transcription: null,
  canStoreSecrets: true,
  ...over,
});

async function show(page: React.ReactNode, settings: WorkspaceSettings | null, role = "owner") {
  harness = settingsHarness({ role, features: ["agent-memory"] });
  if (settings) harness.fetch.routes["GET /api/workspace/settings"] = { json: settings };
  harness.fetch.routes["GET /api/workspace/settings/storage/usage"] = {
    json: { bytes: 0, count: 0, byKind: [] },
  };
  harness.fetch.routes["GET /api/workspace/settings/memory/status"] = {
    json: { summarised: 3, waiting: 1, failed: 0, error: null },
  };
  render(page, { wrapper: harness.Wrapper });
  harness.connect();
}

const sent = (method: string, path: string) =>
  harness.fetch.requests
    .filter((r) => r.method === method && new URL(r.url).pathname === path)
    .map((r) => r.body);

describe("services pages", () => {
  it("shows others the state and who can change it, without asking for the settings", async () => {
    await show(<StoragePage />, null, "member");
    expect(await screen.findByText("Only workspace owners can change this.")).toBeTruthy();
    expect(sent("GET", "/api/workspace/settings")).toHaveLength(0);
  });

  it("edits storage without sending the stored secret, and shows a refusal without its prefix", async () => {
    const user = userEvent.setup();
    await show(<StoragePage />, record({ storage: STORAGE }));
    expect((await screen.findAllByText("Cloudflare R2")).length).toBeGreaterThan(0);
    await user.click(screen.getByRole("button", { name: "Edit" }));
    const form = screen.getByRole("form", { name: "File storage" });
    const secret = within(form).getByLabelText("Secret access key");
    expect(secret.getAttribute("type")).toBe("password");
    expect(secret.getAttribute("autocomplete")).toBe("new-password");
    expect((secret as HTMLInputElement).value).toBe("");
    expect(within(form).getByText("Saved. Leave empty to keep it.")).toBeTruthy();

    harness.fetch.routes["PUT /api/workspace/settings/storage"] = {
      status: 400,
      json: { error: "storage.bucket: access denied" },
    };
    await user.type(secret, " new secret ");
    await user.click(within(form).getByRole("button", { name: "Save changes" }));
    expect(await within(form).findByText("Access denied")).toBeTruthy();
    // A refused secret isn't kept in the field either.
    expect((secret as HTMLInputElement).value).toBe("");

    harness.fetch.routes["PUT /api/workspace/settings/storage"] = {
      json: record({ storage: { ...STORAGE, bucket: "other" } }),
    };
    await user.clear(within(form).getByLabelText("Bucket"));
    await user.type(within(form).getByLabelText("Bucket"), "other");
    await user.click(within(form).getByRole("button", { name: "Save changes" }));
    await screen.findByText("File storage is on. Everyone can attach files now.");
    const bodies = sent("PUT", "/api/workspace/settings/storage");
    expect(bodies[0]).toMatchObject({ secretAccessKey: " new secret " });
    expect(bodies[1]).not.toHaveProperty("secretAccessKey");
    expect(bodies[1]).toMatchObject({ bucket: "other" });
    await waitFor(() => expect(screen.queryByRole("form", { name: "File storage" })).toBeNull());
  });

  it("without the server's secret key keeps every field and save off", async () => {
    await show(<EmailPage />, record({ canStoreSecrets: false }));
    expect(
      await screen.findByText(
        "Set PELLMORA_SECRET_KEY on the server to store credentials. See docs/self-hosting.md.",
      ),
    ).toBeTruthy();
    const form = screen.getByRole("form", { name: "Email" });
    for (const field of within(form).getAllByRole("textbox")) {
      expect((field as HTMLInputElement).disabled).toBe(true);
    }
    expect((within(form).getByRole("button", { name: "Save" }) as HTMLButtonElement).disabled).toBe(
      true,
    );
  });

  it("refuses port 70000 with its range and keeps only digits", async () => {
    const user = userEvent.setup();
    await show(<EmailPage />, record());
    const form = await screen.findByRole("form", { name: "Email" });
    const port = within(form).getByLabelText("Port");
    await user.clear(port);
    await user.type(port, "7a0000");
    expect((port as HTMLInputElement).value).toBe("70000");
    expect(within(form).getByText("1 to 65535")).toBeTruthy();
  });

  it("lets memory switch between agents and nobody without the server's secret key", async () => {
    const user = userEvent.setup();
    await show(<MemoryPage />, record({ canStoreSecrets: false }));
    expect(await screen.findByText("3 summarised, 1 being written")).toBeTruthy();
    await user.click(screen.getByRole("button", { name: "Change" }));
    const form = screen.getByRole("form", { name: "Memory" });
    expect(
      (within(form).getByRole("radio", { name: /The workspace's model/ }) as HTMLInputElement)
        .disabled,
    ).toBe(true);
    harness.fetch.routes["PUT /api/workspace/settings/memory"] = {
      json: record({
        canStoreSecrets: false,
        memory: { summaries: "off", provider: null, model: "", baseUrl: "", keySet: false },
      }),
    };
    await user.click(within(form).getByRole("radio", { name: /Nobody/ }));
    await act(() => user.click(within(form).getByRole("button", { name: "Save" })));
    expect(await screen.findByText("Saved.")).toBeTruthy();
    expect(sent("PUT", "/api/workspace/settings/memory")).toEqual([{ summaries: "off" }]);
  });
});
