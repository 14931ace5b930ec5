// "New app": a name, an icon, where it lives and a template; creating it opens the draft.
import { useMemo, useState } from "react";
import { errorText } from "../../lib/api/errors";
import { useWorkspace } from "../../lib/live";
import { Button, Choices, Field, Modal, Select, TextInput, useToast } from "../../ui";
import { IconPicker } from "../icons";
import { useApps } from "../provider";
import { openApp } from "../target";
import { NAME_MAX, TEMPLATES, placesFor, type Template } from "./logic";
import "./new.css";

export interface NewAppDialogProps {
  /** Opened in a conversation: the app lives there and the place isn't asked. */
  roomId: string | null;
  onClose: () => void;
}

export const NEW_APP_INTRO =
  "The quickest way is to ask an agent: “@agent make a dashboard that tracks …”. Or start one here, and an agent fills it in.";

export function NewAppDialog({ roomId, onClose }: NewAppDialogProps) {
  const ws = useWorkspace();
  const { api, refresh, put } = useApps();
  const toast = useToast();
  const places = useMemo(
    () => placesFor(ws.state.conversations.values(), ws.conversationTitle),
    [ws.state.conversations, ws.conversationTitle],
  );
  const [name, setName] = useState("");
  const [icon, setIcon] = useState("dashboard");
  const [place, setPlace] = useState<string>(() => roomId ?? places[0]?.id ?? "");
  const [template, setTemplate] = useState<Template>("dashboard");
  const [busy, setBusy] = useState(false);
  const where = roomId ?? place;
  const ready = !!name.trim() && !!where && !busy;

  const create = async () => {
    if (!ready) return;
    setBusy(true);
    try {
      const app = await api.create({ roomId: where, name: name.trim(), icon, template });
      put(app);
      void refresh();
      onClose();
      openApp({ appId: app.id, draft: true, ...(roomId ? { from: { roomId } } : {}) });
    } catch (e) {
      toast(errorText(e), { tone: "danger" });
      setBusy(false);
    }
  };

  return (
    <Modal
      onClose={onClose}
      header="New app"
      width={520}
      closeOnScrim={!name}
      footer={
        <>
          <Button variant="secondary" onClick={onClose}>
            Cancel
          </Button>
          <Button onClick={() => void create()} disabled={!ready}>
            Create the draft
          </Button>
        </>
      }
    >
      <form
        className="pm-newapp"
        onSubmit={(e) => {
          e.preventDefault();
          void create();
        }}
      >
        <p className="pm-newapp__intro">{NEW_APP_INTRO}</p>
        <Field label="Name">
          <TextInput
            value={name}
            maxLength={NAME_MAX}
            placeholder="Launch tracker"
            autoFocus
            onChange={(e) => setName(e.target.value)}
          />
        </Field>
        <div className="pm-newapp__part">
          <div className="pm-field__label" id="pm-newapp-icon">
            Icon
          </div>
          <IconPicker value={icon} onChange={setIcon} label="Icon" />
        </div>
        {roomId === null && (
          <Field
            label="Where it lives"
            hint="The people there see it. You can share it with the whole workspace later."
          >
            <Select
              value={place}
              options={places.map((p) => ({ value: p.id, label: p.label }))}
              onChange={(e) => setPlace(e.target.value)}
            />
          </Field>
        )}
        <Choices
          legend="Template"
          options={TEMPLATES.map((t) => ({ id: t.id, label: t.label, detail: t.detail }))}
          value={template}
          onChange={(id) => setTemplate(id as Template)}
        />
      </form>
    </Modal>
  );
}
