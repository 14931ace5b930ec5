export { HuddlesPage, type HuddlesPageProps } from "./HuddlesPage";
