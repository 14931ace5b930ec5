import { useEffect, useState, type ReactNode } from "react";
import {
  AgentDirectoryProvider,
  AgentMark,
  AgentPairMark,
  Avatar,
  Badge,
  Banner,
  BotAvatar,
  Button,
  Choices,
  ConfirmButton,
  ConnectionPill,
  DateTimePicker,
  DayPicker,
  Divider,
  EmptyState,
  Field,
  Icon,
  IconButton,
  IconStyleProvider,
  MentionChip,
  Modal,
  PaneHeader,
  PORTRAIT_IDS,
  ProductMark,
  ROOM_GLYPHS,
  RoomGlyph,
  SearchSelect,
  Select,
  Skeleton,
  Spinner,
  StatusDot,
  Steps,
  Tabs,
  TerminalBlock,
  TextArea,
  TextInput,
  TimePicker,
  Toggle,
  ToastProvider,
  useToast,
  portraitUrl,
  type AgentDirectory,
} from "../ui";
import { ALL_BRANDS, ALL_ICONS } from "./iconList";
import "./catalogue.css";

// Fixed moments so screenshots do not change from day to day.
const NOW = new Date(2026, 9, 14, 15, 20);
const now = () => NOW;

const DIRECTORY: AgentDirectory = {
  scope: null,
  find: (identity) =>
    identity === "scout"
      ? { id: "scout", portraitId: "red-panda" }
      : identity === "atlas"
        ? { id: "atlas", portraitId: "snow-leopard" }
        : undefined,
};

function Section({ title, children }: { title: string; children: ReactNode }) {
  return (
    <section className="cat-section" aria-label={title}>
      <h2 className="cat-title">{title}</h2>
      <div className="cat-row">{children}</div>
    </section>
  );
}

function StandingToast() {
  const toast = useToast();
  useEffect(() => {
    toast("Saved to your library.", { action: "Undo" });
  }, [toast]);
  return null;
}

export function Catalogue() {
  const [select, setSelect] = useState("week");
  const [multi, setMulti] = useState<string[]>(["web", "docs"]);
  const [search, setSearch] = useState("scout");
  const [choice, setChoice] = useState("ask");
  const [toggle, setToggle] = useState(true);
  const [tab, setTab] = useState("runs");
  const [day, setDay] = useState<Date | null>(new Date(2026, 9, 15));
  const [time, setTime] = useState<string | null>("09:30");
  const [when, setWhen] = useState<Date | null>(new Date(2026, 9, 15, 9, 0));

  return (
    <AgentDirectoryProvider value={DIRECTORY}>
      <ToastProvider>
        <StandingToast />
        <main className="cat">
          <PaneHeader
            glyph={<RoomGlyph icon="rocket" />}
            title="Design system"
            subtitle="Every piece of the kit"
            back={{ label: "Back", onClick: () => {} }}
            actions={<IconButton icon="settings" label="Settings" />}
          />

          <Section title="Buttons">
            {(["primary", "secondary", "ghost", "danger", "link", "agent"] as const).map((v) => (
              <Button key={v} variant={v} icon="sparkle">
                {v}
              </Button>
            ))}
            <Button size="sm" iconRight="chevron-down">
              Small
            </Button>
            <Button size="lg">Large</Button>
            <Button disabled>Disabled</Button>
            <IconButton icon="search" label="Search" />
            <IconButton icon="x" label="Close" size="sm" />
            <ConfirmButton confirmLabel="Really delete?" onConfirm={() => {}} icon="trash-2">
              Delete
            </ConfirmButton>
          </Section>

          <Section title="Badges, status and marks">
            <Badge />
            <Badge tone="ok">Done</Badge>
            <Badge tone="danger">Failed</Badge>
            <Badge tone="warning">Waiting</Badge>
            <StatusDot status="online" />
            <StatusDot status="online" agent />
            <StatusDot status="waiting" />
            <StatusDot status="offline" />
            <Spinner />
            <Spinner size={20} />
            <AgentMark />
            <AgentPairMark size={24} />
            <ProductMark size={24} />
            <MentionChip handle="rina" />
            <MentionChip handle="scout" kind="agent" />
            <MentionChip handle="you" me />
            <ConnectionPill state="online" />
            <ConnectionPill state="connecting" />
            <ConnectionPill state="offline" />
          </Section>

          <Section title="Avatars">
            <Avatar name="Rina Solberg" handle="rina" />
            <Avatar name="Arlo Fenwick" handle="arlo" size={40} />
            <Avatar name="Mira" working />
            <Avatar name="Old Friend" offline />
            <Avatar name="Scout" handle="scout" kind="agent" size={40} />
            <Avatar name="Atlas" handle="atlas" kind="agent" working />
            <Avatar name="Nobody Yet" kind="agent" memberId="agent-1" />
            <BotAvatar name="GitHub" kind="github" />
            <BotAvatar name="Sentry" kind="sentry" />
            <BotAvatar name="Linear" kind="linear" />
            <BotAvatar name="Deploy Hook" />
          </Section>

          <Section title="Portraits">
            {PORTRAIT_IDS.map((id) => (
              <img
                key={id}
                src={portraitUrl(id)}
                alt={id}
                width={48}
                height={48}
                className="cat-portrait"
              />
            ))}
          </Section>

          <Section title="Fields">
            <div className="cat-col">
              <Field label="Name" hint="Shown to your team.">
                <TextInput defaultValue="Rina Solberg" />
              </Field>
              <Field label="Token" error="That token has expired.">
                <TextInput mono defaultValue="pm_live_1234" />
              </Field>
              <Field label="Notes">
                <TextArea rows={3} defaultValue="A few lines of text." />
              </Field>
            </div>
            <div className="cat-col">
              <Field label="Repeat">
                <Select
                  value={select}
                  onChange={(e) => setSelect(e.target.value)}
                  options={[
                    { value: "day", label: "Every day" },
                    { value: "week", label: "Every week", hint: "Mondays" },
                    { value: "never", label: "Never", disabled: true },
                  ]}
                />
              </Field>
              <Field label="Areas">
                <Select
                  multiple
                  values={multi}
                  onValuesChange={setMulti}
                  options={["web", "docs", "ops"]}
                  placeholder="None"
                />
              </Field>
              <Field label="Agent">
                <SearchSelect
                  value={search}
                  onChange={(e) => setSearch(e.target.value)}
                  options={[
                    { value: "scout", label: "Scout" },
                    { value: "atlas", label: "Atlas" },
                  ]}
                />
              </Field>
              <Toggle
                label="Send a summary"
                detail="Every Friday at 5 PM."
                checked={toggle}
                onChange={setToggle}
              />
              <Toggle label="Locked" checked={false} onChange={() => {}} disabled />
            </div>
            <div className="cat-col">
              <Choices
                legend="When the agent wants to run a command"
                value={choice}
                onChange={setChoice}
                options={[
                  {
                    id: "ask",
                    label: "Ask me",
                    tag: "Default",
                    detail: "You approve each command.",
                  },
                  {
                    id: "allow",
                    label: "Allow",
                    detail: "Runs without asking.",
                    warning: "Anything it runs runs as you.",
                    risky: true,
                  },
                  { id: "deny", label: "Never", disabled: true },
                ]}
              />
            </div>
          </Section>

          <Section title="Banners">
            <div className="cat-col cat-wide">
              <Banner tone="warning">You're offline. Messages will send when you're back.</Banner>
              <Banner
                tone="danger"
                action={
                  <Button size="sm" variant="secondary">
                    Retry
                  </Button>
                }
              >
                Couldn't reach the server.
              </Banner>
              <Banner tone="info">A new version is ready.</Banner>
              <Banner tone="agent">Scout is working on this.</Banner>
            </div>
          </Section>

          <Section title="Terminal">
            <div className="cat-col cat-wide">
              <TerminalBlock lines={["pellmora-gateway connect \\", "--token [[pm_secret_123]]"]} />
              <TerminalBlock
                label="config.toml"
                file
                lines={["[server]", 'url = "https://team.example.com"']}
              />
            </div>
          </Section>

          <Section title="Structure">
            <div className="cat-col cat-wide">
              <Tabs
                aria-label="Views"
                value={tab}
                onChange={setTab}
                tabs={[
                  { id: "runs", label: "Runs" },
                  { id: "memory", label: "Memory" },
                  { id: "settings", label: "Settings" },
                ]}
              />
              <Divider>Today</Divider>
              <Divider align="start">Earlier</Divider>
              <Steps
                steps={[
                  { title: "Install the gateway", state: "done" },
                  {
                    title: "Connect this computer",
                    detail: "Paste the command into a terminal.",
                    state: "current",
                    action: <Button size="sm">Copy command</Button>,
                  },
                  { title: "Start an agent" },
                ]}
              />
              <EmptyState
                icon="inbox"
                text="Nothing here yet."
                action={
                  <Button size="sm" variant="secondary">
                    Start something
                  </Button>
                }
              />
            </div>
            <div className="cat-col cat-wide">
              <Skeleton shape="row" count={3} />
              <Skeleton shape="card" count={2} />
            </div>
          </Section>

          <Section title="Dates and times">
            <DayPicker value={day} onChange={setDay} locale="en-US" now={now} />
            <TimePicker value={time} onChange={setTime} locale="en-US" />
            <DateTimePicker
              value={when}
              onChange={(d) => setWhen(d)}
              summary="Sends"
              locale="en-US"
              now={now}
            />
          </Section>

          <Section title="Modal">
            <div className="cat-modal-host">
              <Modal
                inline
                width={420}
                header="Rename room"
                onClose={() => {}}
                footer={
                  <>
                    <Button variant="ghost">Cancel</Button>
                    <Button>Save</Button>
                  </>
                }
              >
                <Field label="Name">
                  <TextInput defaultValue="launch" />
                </Field>
              </Modal>
            </div>
          </Section>

          <Section title="Icons, duotone">
            <div className="cat-grid">
              {ALL_ICONS.map((n) => (
                <Icon key={n} name={n} size={20} title={n} />
              ))}
              {ALL_BRANDS.map((n) => (
                <Icon key={n} name={n} size={20} title={n} />
              ))}
            </div>
          </Section>

          <Section title="Icons, mono">
            <IconStyleProvider style="mono">
              <div className="cat-grid">
                {ALL_ICONS.map((n) => (
                  <Icon key={n} name={n} size={20} />
                ))}
              </div>
            </IconStyleProvider>
          </Section>

          <Section title="Room glyphs">
            <div className="cat-grid">
              {ROOM_GLYPHS.map(([key, label]) => (
                <RoomGlyph key={key} icon={key} size={22} title={label} />
              ))}
            </div>
          </Section>
        </main>
      </ToastProvider>
    </AgentDirectoryProvider>
  );
}
