// The Settings tab: about, who sees it, connections, publishing grants, where it lives, archiving.
// Managers change these; everyone else reads them.
import { useState } from "react";
import { useWorkspace } from "../../lib/live";
import { hasFeature } from "../../lib/api/features";
import {
  Button,
  Choices,
  ConfirmButton,
  Field,
  IconButton,
  TextArea,
  TextInput,
  useToast,
} from "../../ui";
import type { AppsClient } from "../client";
import { IconPicker } from "../icons";
import type { App } from "../types";
import type { Act } from "./act";
import { GrantsSection } from "./GrantsSection";
import { MoveSection } from "./MoveSection";
import { normaliseAllowed } from "./settingsText";
import { closedConversation } from "./where";

export interface SettingsTabProps {
  app: App;
  api: AppsClient;
  /** Where the app lives, as the page names it. */
  where: string;
  act: Act;
}

export const NAME_MAX = 80;
export const DESCRIPTION_MAX = 500;

export function SettingsTab({ app, api, where, act }: SettingsTabProps) {
  const ws = useWorkspace();
  const manage = app.canManage;
  const conversation = ws.state.conversations.get(app.roomId);
  const inRoom = conversation?.kind === "room";
  const move = hasFeature(ws.state.workspace, "app-move") && !app.archivedAt;
  return (
    <div className="pm-appsettings">
      <h2>Settings</h2>
      {!manage && (
        <p className="pm-appsettings__readonly">
          Only the people in {where} change these. You see this app because{" "}
          {app.visibility === "workspace" ? "it's shared with the workspace" : `you're in ${where}`}
          .
        </p>
      )}
      <AboutSection key={app.id} app={app} api={api} act={act} />
      <section className="pm-appsettings__section" aria-label="Who sees it">
        <h3>Who sees it</h3>
        <Choices
          value={app.visibility}
          onChange={(id) => {
            if (!manage || id === app.visibility) return;
            void act(
              () => api.update(app.id, { visibility: id === "workspace" ? "workspace" : "room" }),
              id === "workspace"
                ? "Everyone in the workspace sees it now"
                : `Only ${where} sees it now`,
            );
          }}
          options={[
            {
              id: "room",
              label: `The people in ${where}`,
              detail: closedConversation(conversation)
                ? "Like the conversation itself: nobody else, workspace owners included."
                : "Anyone who joins the room sees it too.",
              disabled: !manage,
            },
            ...(inRoom || app.visibility === "workspace"
              ? [
                  {
                    id: "workspace",
                    label: "Everyone in the workspace",
                    detail: (
                      <>
                        They open it and see its data. Publishing and settings stay with the people
                        above.
                        {conversation?.private === true && (
                          <span className="pm-appsettings__risk">
                            {where} is private: its app's data would be seen by everyone.
                          </span>
                        )}
                      </>
                    ),
                    risky: conversation?.private === true,
                    disabled: !manage,
                  },
                ]
              : []),
          ]}
        />
      </section>
      <ConnectionsSection app={app} api={api} act={act} />
      <GrantsSection app={app} api={api} act={act} />
      {move && (
        <MoveSection key={app.roomId} app={app} api={api} act={act} where={where} manage={manage} />
      )}
      {manage && <ArchiveSection app={app} api={api} act={act} />}
    </div>
  );
}

interface SectionProps {
  app: App;
  api: AppsClient;
  act: Act;
}

function AboutSection({ app, api, act }: SectionProps) {
  const [name, setName] = useState(app.name);
  const [icon, setIcon] = useState(app.icon);
  const [description, setDescription] = useState(app.description ?? "");
  const manage = app.canManage;
  const changed =
    name.trim() !== app.name || icon !== app.icon || description.trim() !== (app.description ?? "");
  const save = () =>
    void act(
      () => api.update(app.id, { name: name.trim(), icon, description: description.trim() }),
      "Saved",
    );
  return (
    <section className="pm-appsettings__section" aria-label="About">
      <h3>About</h3>
      <Field label="Name">
        <TextInput
          value={name}
          maxLength={NAME_MAX}
          readOnly={!manage}
          onChange={(e) => setName(e.target.value)}
        />
      </Field>
      <Field label="Icon">
        <IconPicker value={icon} onChange={setIcon} disabled={!manage} />
      </Field>
      <Field label="What it's for">
        <TextArea
          value={description}
          maxLength={DESCRIPTION_MAX}
          rows={3}
          readOnly={!manage}
          onChange={(e) => setDescription(e.target.value)}
        />
      </Field>
      {manage && changed && (
        <Button size="sm" disabled={!name.trim()} onClick={save}>
          Save
        </Button>
      )}
    </section>
  );
}

function ConnectionsSection({ app, api, act }: SectionProps) {
  const toast = useToast();
  const [typed, setTyped] = useState("");
  const manage = app.canManage;
  const allowed = app.networkAllow ?? [];
  const allow = () => {
    const address = normaliseAllowed(typed);
    if (!address) {
      toast("That isn't a web address. Try something like https://api.example.com.", {
        tone: "danger",
      });
      return;
    }
    if (allowed.includes(address)) {
      setTyped("");
      return;
    }
    void act(
      () => api.update(app.id, { networkAllow: [...allowed, address] }),
      `${address} allowed`,
    ).then((ok) => ok && setTyped(""));
  };
  return (
    <section className="pm-appsettings__section" aria-label="Connections">
      <h3>Connections</h3>
      {allowed.length === 0 ? (
        <div className="pm-appsettings__item">
          <strong>Pellmora only</strong>
          <p>
            The app loads only its own files and reaches only its own data. It can't send anything
            anywhere else.
          </p>
        </div>
      ) : (
        <ul className="pm-appsettings__list">
          {allowed.map((address) => (
            <li key={address} className="pm-appsettings__item">
              <div>
                <code>{address}</code>
                <p>It may also send requests here, with whatever data it has.</p>
              </div>
              {manage && (
                <IconButton
                  icon="x"
                  size="sm"
                  label={`Stop allowing ${address}`}
                  onClick={() =>
                    void act(
                      () =>
                        api.update(app.id, {
                          networkAllow: allowed.filter((a) => a !== address),
                        }),
                      "Removed",
                    )
                  }
                />
              )}
            </li>
          ))}
        </ul>
      )}
      {manage && (
        <form
          className="pm-appsettings__row"
          onSubmit={(e) => {
            e.preventDefault();
            allow();
          }}
        >
          <TextInput
            value={typed}
            aria-label="An address the app may reach"
            placeholder="https://api.example.com/v1"
            onChange={(e) => setTyped(e.target.value)}
          />
          <Button type="submit" size="sm" variant="secondary" disabled={!typed.trim()}>
            Allow
          </Button>
        </form>
      )}
    </section>
  );
}

function ArchiveSection({ app, api, act }: SectionProps) {
  if (app.archivedAt) {
    return (
      <section className="pm-appsettings__section" aria-label="Archive">
        <h3>Archived</h3>
        <p>Nobody can open it. Its data and releases are kept.</p>
        <Button
          size="sm"
          variant="secondary"
          onClick={() => void act(() => api.restore(app.id), "Restored")}
        >
          Restore
        </Button>
      </section>
    );
  }
  return (
    <section className="pm-appsettings__section" aria-label="Archive">
      <h3>Archive this app</h3>
      <p>
        It leaves everyone's lists and stops opening. Its data and releases are kept, and you can
        restore it.
      </p>
      <ConfirmButton
        icon="archive"
        confirmLabel="Archive it"
        onConfirm={() => void act(() => api.archive(app.id), "Archived")}
      >
        Archive this app
      </ConfirmButton>
    </section>
  );
}
