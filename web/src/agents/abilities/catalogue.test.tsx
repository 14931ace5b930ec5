import { render, screen } from "@testing-library/react";
import { ApiError } from "../../lib/api/errors";
import { loadCapabilities, resetCapabilities, useCapabilities } from "./catalogue";
import { TemplateChoices } from "./TemplateChoices";
import { CATALOGUE } from "./testing";

const live = vi.hoisted(() => ({ workspace: {} as unknown }));
vi.mock("../../lib/live", async (original) => ({
  ...(await original<typeof import("../../lib/live")>()),
  useWorkspace: () => live.workspace,
}));

const fakeApi = (server = "https://a.example.com") => ({
  server,
  workspaceId: "w1",
  capabilities: vi.fn(() => Promise.resolve(CATALOGUE)),
});

beforeEach(() => resetCapabilities());

describe("loadCapabilities", () => {
  it("asks each server once and shares the answer", async () => {
    const a = fakeApi();
    const sameServer = fakeApi();
    const other = fakeApi("https://b.example.com");
    await Promise.all([loadCapabilities(a), loadCapabilities(a), loadCapabilities(sameServer)]);
    await loadCapabilities(other);
    expect(a.capabilities).toHaveBeenCalledTimes(1);
    expect(sameServer.capabilities).not.toHaveBeenCalled();
    expect(other.capabilities).toHaveBeenCalledTimes(1);
  });

  it("asks again after a failure", async () => {
    const api = fakeApi();
    api.capabilities.mockRejectedValueOnce(new ApiError("Down", 500));
    await expect(loadCapabilities(api)).rejects.toThrow("Down");
    await expect(loadCapabilities(api)).resolves.toEqual(CATALOGUE);
    expect(api.capabilities).toHaveBeenCalledTimes(2);
  });

  it("reads an answer without lists as empty", async () => {
    const api = fakeApi();
    api.capabilities.mockResolvedValueOnce({} as typeof CATALOGUE);
    await expect(loadCapabilities(api)).resolves.toEqual({ templates: [], groups: [] });
  });
});

function Probe() {
  const catalogue = useCapabilities();
  return <p>{catalogue ? `${catalogue.templates.length} templates` : "Loading…"}</p>;
}

describe("useCapabilities", () => {
  it("stays loading after a failure and loads on the next visit", async () => {
    const api = fakeApi();
    api.capabilities.mockRejectedValueOnce(new ApiError("Down", 500));
    live.workspace = { api };
    const first = render(<Probe />);
    await Promise.resolve();
    await Promise.resolve();
    expect(screen.getByText("Loading…")).toBeInTheDocument();
    first.unmount();
    render(<Probe />);
    expect(await screen.findByText("5 templates")).toBeInTheDocument();
    // A later view has it at once.
    render(<Probe />);
    expect(screen.getAllByText("5 templates")).toHaveLength(2);
    expect(api.capabilities).toHaveBeenCalledTimes(2);
  });
});

describe("TemplateChoices", () => {
  it("tags the suggested template, warns on full access and reports the choice", async () => {
    const onChange = vi.fn();
    render(
      <TemplateChoices
        templates={CATALOGUE.templates}
        value="builder"
        onChange={onChange}
        legend="Starts as"
        sub="Mira's laptop's defaults for new agents."
        suggested="editor"
      />,
    );
    const group = screen.getByRole("group", { name: /Starts as/ });
    expect(group).toHaveTextContent("Mira's laptop's defaults for new agents.");
    expect(screen.getByRole("radio", { name: /Editor/ }).closest("label")).toHaveTextContent(
      "suggested",
    );
    expect(
      screen.getByRole("radio", { name: /Researcher/ }).closest("label"),
    ).not.toHaveTextContent("suggested");
    expect(screen.getByText(/It runs any command as you/)).toBeInTheDocument();
    screen.getByRole("radio", { name: /Researcher/ }).click();
    expect(onChange).toHaveBeenCalledWith("researcher");
  });
});
