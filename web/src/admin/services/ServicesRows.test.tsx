import { render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { settingsHarness, type Harness } from "../../settings/harness";
import { ServicesRows } from "./ServicesRows";

let harness: Harness;
afterEach(() => harness.fetch.restore());

async function show(role: string) {
  harness = settingsHarness({ role, features: ["agent-memory", "voice", "huddles"] });
  harness.fetch.routes["GET /api/workspace/settings"] = {
    json: {
      storage: {
        endpoint: "",
        region: "",
        bucket: "team-files",
        accessKeyId: "A",
        secretSet: true,
        forcePathStyle: false,
        prefix: "/pellmora/",
      },
      mail: null,
      transcription: null,
      memory: { summaries: "model", provider: "anthropic", model: "", baseUrl: "", keySet: true },
      canStoreSecrets: true,
    },
  };
  const onNavigate = vi.fn();
  render(<ServicesRows onNavigate={onNavigate} />, { wrapper: harness.Wrapper });
  harness.connect();
  return onNavigate;
}

describe("ServicesRows", () => {
  it("gives owners each service's summary and badge, and opens its section", async () => {
    const onNavigate = await show("owner");
    const storage = await screen.findByRole("button", { name: /File storage/ });
    expect(await within(storage).findByText("AWS S3 · team-files/pellmora")).toBeTruthy();
    const memory = screen.getByRole("button", { name: /Memory/ });
    expect(await within(memory).findByText("Summaries by Anthropic")).toBeTruthy();
    expect(within(memory).getByText("Model")).toBeTruthy();
    expect(
      within(screen.getByRole("button", { name: /Email/ })).getByText(
        "Off. Add an SMTP server so invites can be emailed.",
      ),
    ).toBeTruthy();
    await userEvent.click(memory);
    expect(onNavigate).toHaveBeenCalledWith({ tab: "workspace", workspaceSection: "memory" });
  });

  it("tells others what the capabilities say, without reading the settings", async () => {
    await show("member");
    expect(await screen.findByText("Off. Share the invite code instead.")).toBeTruthy();
    expect(screen.getByText("Off. An owner can turn calls on.")).toBeTruthy();
    expect(screen.getByText("Off. An owner can turn huddles on.")).toBeTruthy();
    expect(
      harness.fetch.requests.filter((r) => new URL(r.url).pathname === "/api/workspace/settings"),
    ).toHaveLength(0);
  });
});
