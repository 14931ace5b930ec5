// The control bar's whiteboard toggle: it brings the board out, or puts it away, for everyone.
import { Icon } from "../../ui";
import { useDraw } from "./useDraw";

export const BRING_OUT = "Bring out a whiteboard everyone can draw on";
export const PUT_AWAY_SHORT = "Put the whiteboard away, for everyone";

export function WhiteboardButton() {
  const { hub, mayDraw } = useDraw();
  const open = hub?.open ?? false;
  const label = open ? PUT_AWAY_SHORT : BRING_OUT;
  return (
    <button
      type="button"
      className={open ? "hw-ctl hw-ctl--on" : "hw-ctl"}
      aria-label={label}
      title={label}
      aria-pressed={open}
      disabled={!hub || (!mayDraw && !open)}
      onClick={() => hub?.setOpen(!open)}
    >
      <Icon name="presentation" size={16} />
    </button>
  );
}
