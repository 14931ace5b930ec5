// "People on GitHub": who connected their account (with `github-connect`), or who linked
// which login (without it), and what owners do about either.
import { useState } from "react";
import { useLive } from "../../../lib/live";
import type { Member } from "../../../lib/live";
import { openSettings } from "../../../shell/bus";
import { Badge, Button, ConfirmButton, TextInput } from "../../../ui";
import type { GithubLink } from "../client";
import type { PanelKit } from "./kit";
import { plural, remindQuestion, remindedToast } from "./logic";
import { SignInSetup } from "./SignInSetup";

const PROFILE = <strong>Settings › Profile › GitHub</strong>;

function YourProfile() {
  return (
    <Button size="sm" variant="link" onClick={() => openSettings({ tab: "profile" })}>
      Your profile
    </Button>
  );
}

function useNames() {
  const members = useLive((s) => s.members);
  return {
    humans: [...members.values()].filter((m: Member) => m.kind === "human" && !m.removedAt),
    name: (id: string) => members.get(id)?.displayName ?? "Someone",
  };
}

function linkBadge(link: GithubLink) {
  if (!link.signedInAt) return <Badge tone="warning">Needs to reconnect</Badge>;
  return link.actsAsSelf ? (
    <Badge tone="ok">Connected</Badge>
  ) : (
    <Badge tone="neutral">Identified only</Badge>
  );
}

function RemoveLink({ kit, login, done }: { kit: PanelKit; login: string; done: string }) {
  const { busy, run, client } = kit;
  return (
    <ConfirmButton
      variant="ghost"
      confirmLabel="Remove"
      disabled={busy !== null}
      onConfirm={() => void run(`unlink:${login}`, () => client.unlink(login), done)}
    >
      Remove
    </ConfirmButton>
  );
}

function Remind({ kit, missing }: { kit: PanelKit; missing: number }) {
  const [asking, setAsking] = useState(false);
  const { busy, run, client } = kit;
  return (
    <div className="pm-gh__row">
      <span>
        {missing} {plural(missing, "person hasn't", "people haven't")} connected yet.
      </span>
      {!asking ? (
        <Button size="sm" variant="secondary" onClick={() => setAsking(true)}>
          Remind them
        </Button>
      ) : (
        <div className="pm-gh__ask" role="group" aria-label="Remind them">
          <p>{remindQuestion(missing)}</p>
          <Button
            size="sm"
            disabled={busy !== null}
            onClick={() =>
              void run("remind", client.remind, (a) => remindedToast(a.sent)).then(() =>
                setAsking(false),
              )
            }
          >
            Send
          </Button>
          <Button size="sm" variant="ghost" onClick={() => setAsking(false)}>
            Cancel
          </Button>
        </div>
      )}
    </div>
  );
}

function Connecting({ kit }: { kit: PanelKit }) {
  const { humans, name } = useNames();
  const { links, owner, settings } = kit;
  const here = new Set(humans.map((m) => m.id));
  const connected = links.filter((l) => l.signedInAt && here.has(l.memberId)).length;
  // The reminder goes to the others; a message to oneself reminds nobody.
  const missing = humans.filter(
    (m) => m.id !== kit.meId && !links.some((l) => l.memberId === m.id && l.signedInAt),
  ).length;
  return (
    <>
      <p>
        {connected} of <strong>{humans.length}</strong>{" "}
        {plural(humans.length, "person has", "people have")} connected GitHub. Each person connects
        their own account in {PROFILE}, so updates name them and buttons act as them.{" "}
        <YourProfile />
      </p>
      {owner && settings.signIn && missing > 0 && <Remind kit={kit} missing={missing} />}
      {owner && !settings.signIn && (
        <div className="pm-gh__step">
          <p>
            <strong>One more step:</strong> this app was made before connecting existed, so people
            can't connect yet. Do this once:
          </p>
          <SignInSetup
            kit={kit}
            stepThree="generate a new client secret and paste it here."
            button="Save"
            done="People can connect GitHub now"
          />
        </div>
      )}
      {owner && links.length > 0 && (
        <ul className="pm-gh__links" aria-label="Linked GitHub accounts">
          {links.map((l) => (
            <li key={l.login}>
              <span>
                {name(l.memberId)} @{l.login}
              </span>
              {linkBadge(l)}
              <RemoveLink kit={kit} login={l.login} done="Removed" />
            </li>
          ))}
        </ul>
      )}
    </>
  );
}

function Claim({ kit, mine }: { kit: PanelKit; mine: GithubLink | undefined }) {
  const [login, setLogin] = useState("");
  const { busy, run, client } = kit;
  const save = () => {
    const wanted = login.trim().replace(/^@/, "");
    if (!wanted) return;
    void run("claim", () => client.claim(wanted), "Linked. A workspace owner confirms it.").then(
      (answer) => answer !== undefined && setLogin(""),
    );
  };
  return (
    <>
      {mine ? (
        <p>
          You're @{mine.login}
          {mine.status === "claimed" && ", waiting for a workspace owner to confirm it"}{" "}
          <Badge tone={mine.status === "confirmed" ? "ok" : "warning"}>{mine.status}</Badge>
        </p>
      ) : (
        <p>
          Link your GitHub login, so your name shows on what you do there and your issues can ask
          agents for work.
        </p>
      )}
      <form
        className="pm-gh__row"
        onSubmit={(e) => {
          e.preventDefault();
          save();
        }}
      >
        <TextInput
          aria-label="Your GitHub login"
          placeholder="your-github-login"
          value={login}
          onChange={(e) => setLogin(e.target.value)}
        />
        <Button size="sm" type="submit" disabled={busy !== null || !login.trim()}>
          {mine ? "Change" : "Link"}
        </Button>
      </form>
    </>
  );
}

function SigningIn({ kit }: { kit: PanelKit }) {
  const { settings, busy, run, client } = kit;
  if (settings.signIn) {
    return (
      <p className="pm-gh__row">
        <span>
          <strong>Sign in with GitHub</strong> is on: people prove their account by signing in, with
          no confirming here.
        </span>
        <Badge tone="ok">On</Badge>
        <Button
          size="sm"
          variant="secondary"
          disabled={busy !== null}
          onClick={() =>
            void run(
              "sign-in",
              () => client.saveSignIn({ clientId: null }),
              "Signing in with GitHub is off",
            )
          }
        >
          Turn off
        </Button>
      </p>
    );
  }
  return (
    <>
      <p>
        <strong>Sign in with GitHub</strong> is off, so nobody can connect their GitHub account in
        Settings › Profile yet.
      </p>
      <details className="pm-conn-fold">
        <summary>Set it up (one time)</summary>
        <p className="pm-conn__muted">
          Apps made with Connect GitHub have this on from the start. This one was made before that,
          and GitHub only shows a client secret to the app's owner, so it takes one paste.
        </p>
        <SignInSetup
          kit={kit}
          stepThree="generate one and paste it here."
          button="Turn on"
          done="Signing in with GitHub is on"
        />
      </details>
    </>
  );
}

function Linking({ kit }: { kit: PanelKit }) {
  const { name } = useNames();
  const { links, owner, features, settings, meId, busy, run, client } = kit;
  const signInFeature = features.includes("github-sign-in");
  const mine = links.find((l) => l.memberId === meId);
  const shown = links.filter((l) => !(l.memberId === meId && l.status === "confirmed"));
  return (
    <>
      {signInFeature ? (
        <p>
          {mine && (
            <>
              You're <strong>@{mine.login}</strong>.{" "}
            </>
          )}
          Each person links their own GitHub account in {PROFILE}
          {settings.signIn ? ", by signing in with GitHub." : "."} <YourProfile />
        </p>
      ) : (
        <Claim kit={kit} mine={mine} />
      )}
      {owner && signInFeature && <SigningIn kit={kit} />}
      {owner && shown.length > 0 && (
        <ul className="pm-gh__links" aria-label="Linked GitHub logins">
          {shown.map((l) => (
            <li key={l.login}>
              <span>
                @{l.login} · {name(l.memberId)}
              </span>
              <span className="pm-conn__muted">
                {l.status === "confirmed"
                  ? `confirmed${l.confirmedBy ? ` by ${name(l.confirmedBy)}` : ""}`
                  : "check it's really theirs before confirming"}
              </span>
              {l.status === "claimed" && (
                <Button
                  size="sm"
                  disabled={busy !== null}
                  onClick={() =>
                    void run(
                      `confirm:${l.login}`,
                      () => client.confirm(l.login),
                      `@${l.login} confirmed`,
                    )
                  }
                >
                  Confirm
                </Button>
              )}
              <RemoveLink kit={kit} login={l.login} done="Unlinked" />
            </li>
          ))}
        </ul>
      )}
    </>
  );
}

export function People({ kit }: { kit: PanelKit }) {
  return (
    <section className="pm-conn__block" aria-label="People on GitHub">
      <h4 className="pm-conn__block-title">People on GitHub</h4>
      {kit.features.includes("github-connect") ? <Connecting kit={kit} /> : <Linking kit={kit} />}
    </section>
  );
}
