import { act, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, describe, expect, it, vi } from "vitest";
import { ME, OTHER, mountInWorkspace, restoreFetch } from "../../../messages/actions/testWorkspace";
import { escapeTakenAbove } from "../../../shell/sidePanel";
import { BLOCK_NEEDS_MISSING, BlockForm, type BlockFormProps } from "./BlockForm";

afterEach(restoreFetch);

async function mount(props: Partial<BlockFormProps> = {}) {
  const onSave = vi.fn(async () => true);
  const onCancel = vi.fn();
  await mountInWorkspace(<BlockForm onSave={onSave} onCancel={onCancel} {...props} />, {
    members: [ME, OTHER],
  });
  return { onSave: (props.onSave as typeof onSave | undefined) ?? onSave, onCancel };
}

describe("BlockForm", () => {
  it("refuses an empty answer and sends nothing", async () => {
    const { onSave } = await mount();
    await userEvent.type(screen.getByRole("textbox"), "   ");
    await userEvent.click(screen.getByRole("button", { name: "Mark blocked" }));
    expect(screen.getByRole("alert").textContent).toBe(BLOCK_NEEDS_MISSING);
    expect(onSave).not.toHaveBeenCalled();
  });

  it("sends the trimmed need and the person, or null for nobody", async () => {
    const { onSave } = await mount();
    await userEvent.type(screen.getByRole("textbox"), "  the signed contract ");
    await userEvent.click(screen.getByRole("button", { name: "Mark blocked" }));
    expect(onSave).toHaveBeenLastCalledWith({ needs: "the signed contract", onMemberId: null });
  });

  it("starts from the current values when changing them, and saves under its own label", async () => {
    const onSave = vi.fn(async () => true);
    await mount({ initial: { needs: "a price", onMemberId: OTHER.id }, saveLabel: "Save", onSave });
    expect((screen.getByRole("textbox") as HTMLTextAreaElement).value).toBe("a price");
    await userEvent.click(screen.getByRole("button", { name: "Save" }));
    expect(onSave).toHaveBeenLastCalledWith({ needs: "a price", onMemberId: OTHER.id });
  });

  it("cancels on Escape, and holds the key from the panel under it while open", async () => {
    const { onCancel } = await mount();
    expect(escapeTakenAbove()).toBe(true);
    await act(async () => {
      await userEvent.keyboard("{Escape}");
    });
    expect(onCancel).toHaveBeenCalled();
  });
});
