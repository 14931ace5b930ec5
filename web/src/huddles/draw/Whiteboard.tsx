// The shared whiteboard, in place of the shared screens while it is out: its bar, the tool
// rail and the white 16:10 page. Nothing renders while it is put away.
import { useEffect, useRef, useState } from "react";
import { useLiveWorkspace } from "../../lib/live";
import { ConfirmButton, Icon, usePopoutDocument, useToast, type IconName } from "../../ui";
import { useHuddlesMaybe } from "../provider";
import { BoardCanvas } from "./BoardCanvas";
import { PALETTE, SIZES, WHITEBOARD, normalizeText, type Stroke } from "./model";
import { TOOLS, toolTitle, type Tool } from "./pointer";
import { saveWhiteboard } from "./save";
import { Swatches } from "./Swatches";
import { TextField, type TextEdit } from "./TextField";
import { useDraw } from "./useDraw";
import "./draw.css";

const ICONS: Record<Tool, IconName> = {
  select: "mouse-pointer-2",
  pen: "pencil",
  line: "slash",
  arrow: "move-up-right",
  rect: "square",
  ellipse: "circle",
  text: "type",
  eraser: "eraser",
};

export const PUT_AWAY =
  "Put the whiteboard away, for everyone. What's on it stays until it's cleared.";

function typing(target: EventTarget | null): boolean {
  const el = target as HTMLElement | null;
  if (!el || typeof el.tagName !== "string") return false;
  return (
    el.tagName === "INPUT" ||
    el.tagName === "TEXTAREA" ||
    el.tagName === "SELECT" ||
    el.isContentEditable
  );
}

export function Whiteboard() {
  const { hub, version, me, mayDraw, member, firstNameOf } = useDraw();
  const huddles = useHuddlesMaybe();
  const live = useLiveWorkspace();
  const toast = useToast();
  const { doc } = usePopoutDocument();
  const [tool, setTool] = useState<Tool>("pen");
  const [color, setColor] = useState(0);
  const [size, setSize] = useState<number>(SIZES[1].units);
  const [selected, setSelected] = useState<string | null>(null);
  const [edit, setEdit] = useState<TextEdit | null>(null);
  const [saving, setSaving] = useState(false);
  const typed = useRef("");
  // A field can finish twice (opening the next one, then its own blur): the first counts.
  const finished = useRef(new WeakSet<TextEdit>());

  const commit = (current: TextEdit, text: string) => {
    if (!hub || finished.current.has(current)) return;
    finished.current.add(current);
    const stroke = current.id ? hub.stroke(WHITEBOARD, current.id) : undefined;
    if (stroke) hub.rewrite(WHITEBOARD, stroke.id, stroke.color, stroke.size, text);
    else if (normalizeText(text) !== null)
      hub.write(WHITEBOARD, current.color, current.size, current.x, current.y, text);
  };

  const openText = (at: { x: number; y: number }, stroke: Stroke | null) => {
    if (edit) commit(edit, typed.current);
    setSelected(null);
    const next: TextEdit = stroke
      ? {
          x: stroke.points[0]!,
          y: stroke.points[1]!,
          id: stroke.id,
          text: stroke.text ?? "",
          color: stroke.color,
          size: stroke.size,
        }
      : { x: at.x, y: at.y, id: null, text: "", color, size };
    typed.current = next.text;
    setEdit(next);
  };

  const pickTool = (next: Tool) => {
    setTool(next);
    if (next !== "select") setSelected(null);
  };
  const pickStyle = () => {
    if (tool === "eraser" || tool === "select") setTool("pen");
    setSelected(null);
  };

  const latest = useRef({ hub, mayDraw, selected, pickTool });
  latest.current = { hub, mayDraw, selected, pickTool };
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (typing(event.target)) return;
      const { hub, mayDraw, selected, pickTool } = latest.current;
      if (!hub) return;
      const mod = event.ctrlKey || event.metaKey;
      if (mod && !event.shiftKey && event.key.toLowerCase() === "z") {
        event.preventDefault();
        hub.undo(WHITEBOARD);
        return;
      }
      if (!mayDraw || mod || event.altKey) return;
      if ((event.key === "Delete" || event.key === "Backspace") && selected) {
        event.preventDefault();
        hub.erase(WHITEBOARD, [selected]);
        setSelected(null);
      } else if (event.key === "Escape") {
        setSelected(null);
      } else if (!event.repeat) {
        const info = TOOLS.find((t) => t.key === event.key.toUpperCase());
        if (info) pickTool(info.tool);
      }
    };
    doc.addEventListener("keydown", onKey);
    return () => doc.removeEventListener("keydown", onKey);
  }, [doc]);

  const open = hub?.open ?? false;
  const closing = useRef({ edit, commit });
  closing.current = { edit, commit };
  // Putting the board away keeps a text still being typed and drops the selection.
  useEffect(() => {
    if (open) return;
    const { edit, commit } = closing.current;
    if (edit) commit(edit, typed.current);
    setEdit(null);
    setSelected(null);
  }, [open]);

  if (!hub || !open) return null;
  const current = huddles?.current;
  const empty = hub.strokes(WHITEBOARD).length === 0;
  const openedBy =
    hub.openedBy && hub.openedBy !== me
      ? `${firstNameOf(hub.openedBy)} brought out the whiteboard`
      : undefined;

  const save = async () => {
    if (!current) return;
    setSaving(true);
    try {
      const text = await saveWhiteboard(
        hub,
        {
          roomId: current.roomId,
          threadId: current.cardMessageId ?? null,
          sendFiles: (roomId, files, body, parentId) =>
            live.sendFiles(roomId, files, body, parentId),
        },
        doc,
      );
      toast(text);
    } catch (error) {
      toast(error instanceof Error ? error.message : String(error), { tone: "danger" });
    } finally {
      setSaving(false);
    }
  };

  return (
    <section className="hd-wb" aria-label="Whiteboard">
      <div className="hd-wb__bar">
        <h2 className="hd-wb__title" title={openedBy}>
          Whiteboard
        </h2>
        {mayDraw && (
          <>
            <Swatches
              from={0}
              to={PALETTE.length - 1}
              value={color}
              onPick={(index) => {
                setColor(index);
                pickStyle();
              }}
            />
            <span className="hd-sizes" role="group" aria-label="Size">
              {SIZES.map((s) => (
                <button
                  key={s.name}
                  type="button"
                  className="hd-size"
                  aria-label={s.name}
                  title={s.name}
                  aria-pressed={size === s.units}
                  onClick={() => {
                    setSize(s.units);
                    pickStyle();
                  }}
                >
                  <span className="hd-size__dot" style={{ width: s.dot, height: s.dot }} />
                </button>
              ))}
            </span>
            <button
              type="button"
              className="hd-wb__btn"
              aria-label="Undo what you last did (⌘Z)"
              title="Undo what you last did (⌘Z)"
              disabled={!hub.canUndo(WHITEBOARD)}
              onClick={() => hub.undo(WHITEBOARD)}
            >
              <Icon name="undo-2" size={16} />
            </button>
            <ConfirmButton
              confirmLabel="Clear for everyone?"
              disabled={empty}
              onConfirm={() => {
                hub.clear(WHITEBOARD);
                setSelected(null);
              }}
            >
              Clear
            </ConfirmButton>
          </>
        )}
        <span className="hd-wb__gap" />
        {member && (
          <button
            type="button"
            className="hd-wb__btn hd-wb__btn--text"
            title="Save a picture of the whiteboard to the huddle's thread"
            disabled={saving}
            onClick={() => void save()}
          >
            {saving ? "Saving…" : "Save"}
          </button>
        )}
        <button
          type="button"
          className="hd-wb__btn"
          aria-label={PUT_AWAY}
          title={PUT_AWAY}
          onClick={() => hub.setOpen(false)}
        >
          <Icon name="x" size={16} />
        </button>
      </div>
      <div className="hd-wb__body">
        {mayDraw && (
          <div className="hd-rail" role="toolbar" aria-label="Tools" aria-orientation="vertical">
            {TOOLS.map((info) => (
              <span
                key={info.tool}
                className="hd-rail__slot"
                data-apart={info.apart ? "" : undefined}
              >
                <button
                  type="button"
                  className="hd-rail__tool"
                  aria-label={toolTitle(info)}
                  title={toolTitle(info)}
                  aria-pressed={tool === info.tool}
                  onClick={() => pickTool(info.tool)}
                >
                  <Icon name={ICONS[info.tool]} size={16} />
                </button>
              </span>
            ))}
          </div>
        )}
        <div className="hd-wb__stage">
          <div className="hd-wb__page">
            <BoardCanvas
              hub={hub}
              board={WHITEBOARD}
              version={version}
              tool={mayDraw ? tool : null}
              color={color}
              size={size}
              selected={selected}
              onSelect={setSelected}
              onEditText={openText}
              hidden={edit?.id ?? null}
              label="Whiteboard"
            />
            {empty && !edit && (
              <p className="hd-wb__hint">
                {mayDraw
                  ? "Draw here. Everyone in the huddle sees it as you draw."
                  : "Nothing on the whiteboard yet."}
              </p>
            )}
            {edit && (
              <TextField
                key={`${edit.id ?? "new"}:${edit.x}:${edit.y}`}
                edit={edit}
                onChange={(text) => (typed.current = text)}
                onCommit={(text) => {
                  commit(edit, text);
                  setEdit((open) => (open === edit ? null : open));
                }}
                onCancel={() => {
                  finished.current.add(edit);
                  setEdit((open) => (open === edit ? null : open));
                }}
              />
            )}
          </div>
        </div>
      </div>
    </section>
  );
}
