import { render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { SaveBar } from ".";

describe("SaveBar", () => {
  it("is a labelled region with the count, Discard and Save", async () => {
    const onSave = vi.fn();
    const onDiscard = vi.fn();
    render(
      <SaveBar
        label="Unsaved folders"
        text="2 unsaved changes"
        onSave={onSave}
        onDiscard={onDiscard}
        saveLabel="Save folders"
      />,
    );
    const region = screen.getByRole("region", { name: "Unsaved folders" });
    expect(region).toHaveTextContent("2 unsaved changes");
    await userEvent.click(screen.getByRole("button", { name: "Save folders" }));
    await userEvent.click(screen.getByRole("button", { name: "Discard" }));
    expect(onSave).toHaveBeenCalledOnce();
    expect(onDiscard).toHaveBeenCalledOnce();
  });

  it("waits while saving and says why the last save failed", () => {
    render(
      <SaveBar
        text="1 unsaved change"
        saving
        error="The server is down."
        onSave={() => {}}
        onDiscard={() => {}}
      />,
    );
    expect(screen.getByRole("button", { name: "Saving…" })).toBeDisabled();
    expect(screen.getByRole("button", { name: "Discard" })).toBeDisabled();
    expect(screen.getByRole("alert")).toHaveTextContent("The server is down.");
  });
});
