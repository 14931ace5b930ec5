// A room's GitHub tab: the repositories it follows, each with what it hears and its filters.
import { useCallback, useEffect, useMemo, useState } from "react";
import { useAction } from "../../../agents/useAction";
import { errorText, isApiError } from "../../../lib/api/errors";
import { useWorkspace } from "../../../lib/live";
import type { RoomDetailTabProps } from "../../../rooms/details/tabs";
import { Button, Icon, SearchSelect, Spinner, TextInput } from "../../../ui";
import { useGithubClient, type GithubSubscription } from "../client";
import { REPOSITORY_LIMIT, unfollowed } from "./filters";
import { SubscriptionRow } from "./SubscriptionRow";
import { SetUpNote } from "../../feeds/follows/parts";
import "../../feeds/follows/follows.css";

/** The repositories the app reaches; null while loading, "unconnected" on a 409. */
type Reach = string[] | null | "unconnected";

export function GithubTab({ room }: RoomDetailTabProps) {
  const ws = useWorkspace();
  const client = useGithubClient();
  const action = useAction();
  const owner = ws.me?.role === "owner";
  const [subs, setSubs] = useState<GithubSubscription[] | null>(null);
  const [loadError, setLoadError] = useState<string | null>(null);
  const [reach, setReach] = useState<Reach>(null);
  const [chosen, setChosen] = useState("");

  const reload = useCallback(
    () =>
      client.subscriptions(room.id).then(
        (list) => {
          setSubs(list);
          setLoadError(null);
        },
        (error: unknown) => setLoadError(errorText(error)),
      ),
    [client, room.id],
  );

  useEffect(() => {
    let live = true;
    void reload();
    client.repositories().then(
      (list) => live && setReach(list),
      (error: unknown) =>
        live && setReach(isApiError(error) && error.status === 409 ? "unconnected" : []),
    );
    return () => {
      live = false;
    };
  }, [client, reload]);

  /** Whether the room follows it now. */
  const follow = async (typed: string): Promise<boolean> => {
    const repository = typed.trim();
    if (!repository) return false;
    const answer = await action.run("follow", () => client.subscribe(room.id, { repository }));
    if (!answer) return false;
    setChosen("");
    await reload();
    return true;
  };

  const replace = (sub: GithubSubscription, next: GithubSubscription | null) =>
    setSubs((list) => (list ?? []).flatMap((x) => (x.id === sub.id ? (next ? [next] : []) : [x])));

  return (
    <div className="pm-follows">
      <p className="pm-follows__lead">
        <Icon name="github" size={16} />
        <span>
          The GitHub relay posts what happens on these repositories here. A pull request or an issue
          gets one message, kept up to date, with the rest in its thread. You can also type{" "}
          <code>/github subscribe owner/repo</code>.
        </span>
      </p>
      {reach === "unconnected" ? (
        <SetUpNote
          text="Following a repository needs GitHub connected to the workspace. A workspace owner connects it, in Settings › Workspace › Connections."
          owner={owner}
          section="github"
          action="Connect GitHub"
        />
      ) : reach === null || subs === null ? (
        loadError ? (
          <p className="pm-follows__note">{loadError}</p>
        ) : (
          <Spinner />
        )
      ) : (
        <AddRow
          repositories={reach}
          subs={subs}
          chosen={chosen}
          choose={setChosen}
          busy={action.busy !== null}
          follow={follow}
        />
      )}
      {subs && reach !== "unconnected" && reach !== null && subs.length === 0 && (
        <p className="pm-follows__note">This room doesn't follow any repository yet.</p>
      )}
      {subs && subs.length > 0 && (
        <ul className="pm-follows__rows">
          {subs.map((sub) => (
            <SubscriptionRow
              key={sub.id}
              roomId={room.id}
              sub={sub}
              owner={owner}
              replace={(next) => replace(sub, next)}
            />
          ))}
        </ul>
      )}
    </div>
  );
}

interface AddRowProps {
  repositories: string[];
  subs: GithubSubscription[];
  chosen: string;
  choose: (value: string) => void;
  busy: boolean;
  follow: (typed: string) => Promise<boolean>;
}

function AddRow({ repositories, subs, chosen, choose, busy, follow }: AddRowProps) {
  const left = useMemo(() => unfollowed(repositories, subs), [repositories, subs]);
  const options = useMemo(
    () =>
      left.length
        ? [{ value: "", label: "Choose a repository…" }, ...left]
        : [{ value: "", label: "Following every repository the app can reach", disabled: true }],
    [left],
  );
  const [typed, setTyped] = useState("");
  const followTyped = () => {
    void follow(typed).then((done) => done && setTyped(""));
  };

  if (repositories.length === 0) {
    return (
      <div className="pm-follows__add">
        <TextInput
          value={typed}
          placeholder="owner/repo"
          aria-label="owner/repo"
          onChange={(e) => setTyped(e.target.value)}
          onKeyDown={(e) => {
            if (e.key === "Enter" && typed.trim() && !busy) {
              e.preventDefault();
              followTyped();
            }
          }}
        />
        <Button size="sm" disabled={!typed.trim() || busy} onClick={followTyped}>
          Follow
        </Button>
      </div>
    );
  }
  return (
    <div className="pm-follows__add">
      <SearchSelect
        options={options}
        value={chosen}
        onChange={(e) => choose(e.target.value)}
        placeholder="Find a repository"
        aria-label="Repository"
        limit={REPOSITORY_LIMIT}
        disabled={left.length === 0}
      />
      <Button size="sm" disabled={!chosen || busy} onClick={() => void follow(chosen)}>
        Follow
      </Button>
    </div>
  );
}
