import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { useState } from "react";
import { lazyTyped } from "./lazyTyped";

afterEach(cleanup);

interface Props {
  onClose?: () => void;
}

function NameDialog({ onClose }: Props) {
  const [name, setName] = useState("");
  return (
    <div role="dialog" aria-label="Name">
      <input aria-label="Name" autoFocus value={name} onChange={(e) => setName(e.target.value)} />
      <button onClick={onClose}>Close</button>
    </div>
  );
}

/** A dialog whose chunk arrives when the test says. */
function heldDialog() {
  let arrive!: () => void;
  const Dialog = lazyTyped<Props>(
    () => new Promise((resolve) => (arrive = () => resolve(NameDialog))),
  );
  return { Dialog, arrive: () => act(async () => arrive()) };
}

describe("a lazy dialog that takes keys", () => {
  it("gives what was typed while its chunk came to the field it focuses", async () => {
    const { Dialog, arrive } = heldDialog();
    render(<Dialog />);
    const standIn = screen.getByLabelText("Loading");
    expect(standIn).toHaveFocus();
    fireEvent.change(standIn, { target: { value: "launch" } });
    await arrive();
    const field = await screen.findByRole("textbox", { name: "Name" });
    expect(field).toHaveFocus();
    expect(field).toHaveValue("launch");
    expect(screen.queryByLabelText("Loading")).toBeNull();
  });

  it("closes on Escape before it arrives", () => {
    const { Dialog } = heldDialog();
    const onClose = vi.fn();
    render(<Dialog onClose={onClose} />);
    fireEvent.keyDown(screen.getByLabelText("Loading"), { key: "Escape" });
    expect(onClose).toHaveBeenCalledOnce();
  });

  it("gives the focus back to where it was when the dialog takes none", async () => {
    let arrive!: () => void;
    const Quiet = lazyTyped<Props>(
      () => new Promise((resolve) => (arrive = () => resolve(() => <p>Nothing to type</p>))),
    );
    function Page({ open }: { open: boolean }) {
      return (
        <>
          <textarea aria-label="Message" />
          {open && <Quiet />}
        </>
      );
    }
    const { rerender } = render(<Page open={false} />);
    const box = screen.getByRole("textbox", { name: "Message" });
    box.focus();
    rerender(<Page open />);
    expect(screen.getByLabelText("Loading")).toHaveFocus();
    await act(async () => arrive());
    await screen.findByText("Nothing to type");
    expect(box).toHaveFocus();
  });
});
