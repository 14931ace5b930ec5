// "Edit #{room}": name and topic, and with the server's room features its icon and colour.
import { useRef, useState, type KeyboardEvent } from "react";
import { Button, Field, Modal, RoomGlyph, TextInput, useToast } from "../ui";
import { hasFeature } from "../lib/api/features";
import { errorText } from "../lib/api/errors";
import { useWorkspace } from "../lib/live";
import type { ConversationDialogProps } from "../conversation/slots";
import { ROOM_PALETTE, automaticColor } from "./tile";
import { TOPIC_MAX, renameProblem } from "./names";
import {
  GRID_COLUMNS,
  draftOf,
  gridStep,
  isDefaultLook,
  offeredGlyphs,
  updateFields,
  type RoomDraft,
} from "./appearance";
import { RoomPreview } from "./RoomPreview";
import { isolated } from "../lib/bidi";

const AUTOMATIC_TIP = "Automatic: picked from the room, the same on every device";

export function EditRoomDialog({ conversation: room, onClose }: ConversationDialogProps) {
  const ws = useWorkspace();
  const toast = useToast();
  const workspace = ws.state.workspace;
  const look = {
    icons: hasFeature(workspace, "room-icons"),
    colours: hasFeature(workspace, "room-appearance"),
  };
  const [start] = useState(() => draftOf(room));
  const [draft, setDraft] = useState<RoomDraft>(start);
  const [busy, setBusy] = useState(false);
  // The server's refusal shows under the name until the name changes.
  const [refusal, setRefusal] = useState<{ name: string; text: string } | null>(null);
  const change = (part: Partial<RoomDraft>) => setDraft((d) => ({ ...d, ...part }));

  const name = draft.name.trim();
  const check = renameProblem(name);
  const nameError = refusal && refusal.name === draft.name ? refusal.text : check;

  const save = async () => {
    if (check || busy) return;
    setBusy(true);
    try {
      const updated = await ws.api.updateRoom(room.id, updateFields(start, draft, look));
      ws.upsertConversation(updated);
      toast("Room updated");
      onClose();
    } catch (error) {
      setRefusal({ name: draft.name, text: errorText(error) });
      setBusy(false);
    }
  };

  const server = ws.account.server.replace(/^[a-z][a-z0-9+.-]*:\/\//i, "").replace(/\/+$/, "");
  const form = (
    <div className="pm-edit-room__form">
      <Field
        label="Name"
        error={nameError}
        hint={isolated`People and agents mention it as #${name || room.name}.`}
      >
        <TextInput
          value={draft.name}
          autoFocus
          onChange={(e) => change({ name: e.target.value })}
          onKeyDown={(e) => e.key === "Enter" && void save()}
        />
      </Field>
      <Field label="Topic" hint="One line under the room name. Agents read it too.">
        <TextInput
          value={draft.topic}
          maxLength={TOPIC_MAX}
          onChange={(e) => change({ topic: e.target.value })}
          onKeyDown={(e) => e.key === "Enter" && void save()}
        />
      </Field>
      {look.icons ? (
        <>
          <section className="pm-edit-room__part" aria-label="Icon">
            <h3 className="pm-room-form__label">Icon</h3>
            <p className="pm-room-form__note">
              The # is every room&apos;s default. Another icon replaces it only for this room.
            </p>
            <IconGrid
              glyphs={offeredGlyphs(look)}
              value={draft.icon}
              onChange={(icon) => change({ icon })}
            />
          </section>
          {look.colours && (
            <section className="pm-edit-room__part" aria-label="Colour">
              <h3 className="pm-room-form__label">Colour</h3>
              <p className="pm-room-form__note">
                The colour is separate from the icon. Everyone sees the same one.
              </p>
              <ColourRow
                automatic={automaticColor(room.id)}
                value={draft.color}
                onChange={(color) => change({ color })}
              />
            </section>
          )}
          <div>
            <Button
              variant="secondary"
              size="sm"
              icon="rotate-ccw"
              disabled={isDefaultLook(draft, look)}
              onClick={() => change({ icon: "hash", color: null })}
            >
              Reset to default
            </Button>
          </div>
        </>
      ) : (
        <p className="pm-room-form__note">
          Icons can&apos;t be changed yet: {server} needs a server update.
        </p>
      )}
    </div>
  );

  return (
    <Modal
      onClose={onClose}
      width={look.icons ? 880 : 460}
      className="pm-edit-room"
      header={`Edit #${room.name ?? ""}`}
      footer={
        <>
          <Button variant="ghost" onClick={onClose}>
            Cancel
          </Button>
          <Button disabled={busy || !!check} onClick={() => void save()}>
            {busy ? "Saving…" : "Save"}
          </Button>
        </>
      }
    >
      {look.icons ? (
        <div className="pm-edit-room__columns">
          {form}
          <RoomPreview
            room={{
              id: room.id,
              name: name || room.name || "",
              topic: draft.topic.trim(),
              private: !!room.private,
              icon: draft.icon,
              color: draft.color,
            }}
          />
        </div>
      ) : (
        form
      )}
    </Modal>
  );
}

/** Radio cells that arrow keys move through by one, or by a row. */
function useRovingKeys(count: number, columns: number, choose: (index: number) => void) {
  const refs = useRef<(HTMLButtonElement | null)[]>([]);
  const onKeyDown = (index: number) => (event: KeyboardEvent) => {
    const next = gridStep(index, event.key, count, columns);
    if (next === null) return;
    event.preventDefault();
    choose(next);
    refs.current[next]?.focus();
  };
  return { refs, onKeyDown };
}

function IconGrid({
  glyphs,
  value,
  onChange,
}: {
  glyphs: readonly (readonly [string, string, string])[];
  value: string;
  onChange: (icon: string) => void;
}) {
  const { refs, onKeyDown } = useRovingKeys(glyphs.length, GRID_COLUMNS, (i) =>
    onChange(glyphs[i]![0]),
  );
  const chosenAt = glyphs.findIndex(([key]) => key === value);
  return (
    <div
      className="pm-edit-room__icons"
      role="radiogroup"
      aria-label="Room icon"
      style={{ gridTemplateColumns: `repeat(${GRID_COLUMNS}, 36px)` }}
    >
      {glyphs.map(([key, label], i) => (
        <button
          key={key}
          ref={(el) => {
            refs.current[i] = el;
          }}
          type="button"
          role="radio"
          aria-checked={key === value}
          aria-label={label}
          title={label}
          tabIndex={i === (chosenAt < 0 ? 0 : chosenAt) ? 0 : -1}
          className="pm-edit-room__icon"
          onClick={() => onChange(key)}
          onKeyDown={onKeyDown(i)}
        >
          <RoomGlyph icon={key} size={20} />
        </button>
      ))}
    </div>
  );
}

const COLOURS: readonly { name: string | null; color: string | null; label: string }[] = [
  { name: null, color: null, label: "Automatic" },
  ...ROOM_PALETTE.map((p) => ({
    name: p.name,
    color: p.color,
    label: p.name[0]!.toUpperCase() + p.name.slice(1),
  })),
];

function ColourRow({
  automatic,
  value,
  onChange,
}: {
  automatic: string;
  value: string | null;
  onChange: (color: string | null) => void;
}) {
  const { refs, onKeyDown } = useRovingKeys(COLOURS.length, COLOURS.length, (i) =>
    onChange(COLOURS[i]!.name),
  );
  return (
    <div className="pm-edit-room__colours" role="radiogroup" aria-label="Room colour">
      {COLOURS.map((c, i) => (
        <button
          key={c.label}
          ref={(el) => {
            refs.current[i] = el;
          }}
          type="button"
          role="radio"
          aria-checked={c.name === value}
          aria-label={c.label}
          title={c.name ? c.label : AUTOMATIC_TIP}
          tabIndex={c.name === value ? 0 : -1}
          className="pm-edit-room__colour"
          data-automatic={c.name ? undefined : "1"}
          style={{ background: c.color ?? automatic }}
          onClick={() => onChange(c.name)}
          onKeyDown={onKeyDown(i)}
        >
          {!c.name && <span className="pm-edit-room__auto">Automatic</span>}
        </button>
      ))}
    </div>
  );
}
