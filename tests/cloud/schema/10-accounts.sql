-- Institutions and the profiles of their users. A signed-in user reads the profiles of its own
-- institutions (its own row included, with or without an institution) and nothing else.

create table public.rq_institutions (
  id uuid primary key default gen_random_uuid(),
  name text,
  created_at timestamptz not null default now()
);

create table public.rq_users (
  id uuid primary key default gen_random_uuid(),
  auth_id uuid references auth.users (id) on delete cascade,
  institution_id uuid references public.rq_institutions (id),
  name text,
  email text,
  role text,
  photo text,
  -- The colour of the user's initials where no photo is shown.
  avatar_color text,
  -- A user who left keeps the row; only enabled users can be mentioned.
  enabled boolean not null default true,
  created_at timestamptz not null default now()
);

create index rq_users_auth_id on public.rq_users (auth_id);
create index rq_users_institution_id on public.rq_users (institution_id);

-- The institutions of the signed-in user. Security definer so that the policies below can read
-- rq_users without going through rq_users' own policy again.
create function public.my_institution_ids() returns setof uuid
language sql stable security definer set search_path = public
as $$
  select institution_id from public.rq_users where auth_id = auth.uid() and institution_id is not null
$$;

-- The profile ids of the signed-in user (one login may have several profile rows).
create function public.my_profile_ids() returns setof uuid
language sql stable security definer set search_path = public
as $$
  select id from public.rq_users where auth_id = auth.uid()
$$;

revoke all on function public.my_institution_ids() from public;
revoke all on function public.my_profile_ids() from public;
grant execute on function public.my_institution_ids() to authenticated;
grant execute on function public.my_profile_ids() to authenticated;

alter table public.rq_institutions enable row level security;
alter table public.rq_users enable row level security;

-- Anonymous requests may ask, and find nothing: no policy lets them see a row.
grant select on public.rq_institutions to anon, authenticated;
grant select on public.rq_users to anon, authenticated;
grant update (name, photo) on public.rq_users to authenticated;

create policy "members read their institution" on public.rq_institutions
  for select to authenticated
  using (id in (select public.my_institution_ids()));

create policy "members read their institution's profiles" on public.rq_users
  for select to authenticated
  using (auth_id = auth.uid() or institution_id in (select public.my_institution_ids()));

create policy "users edit their own profile" on public.rq_users
  for update to authenticated
  using (auth_id = auth.uid())
  with check (auth_id = auth.uid());
