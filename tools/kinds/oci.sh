# SPDX-FileCopyrightText: 2026 the byteorder authors
# SPDX-License-Identifier: ISC
# shellcheck shell=bash
# The file: byteorder-@VERSION@-oci.tar
# Shown as: container image
# Get it (6): Docker, Podman | `byteorder-@VERSION@-oci.tar` | `docker load -i byteorder-@VERSION@-oci.tar && docker run --rm -it byteorder:@VERSION@-amd64`
# An OCI image layout in a tar, as docker load, podman load and skopeo read
# it: one image index, named byteorder:VERSION, with an image for each OCI
# platform of the rows, each named byteorder:VERSION-ARCH too, and Docker's
# own list of the images beside it. Each
# image is made from nothing by buildah, offline: the row's musl program
# (the same bytes as in its tarball) as its entrypoint, with the tarball's
# manual page and licence. tools/release runs this once, after the rows,
# with `rows` the rows it made.
# shellcheck source=tools/kinds/contract.bash
. "$source/tools/kinds/contract.bash"
top=$work/oci
rm -rf "$top"
mkdir -p "$top/tmp"
buildah() { TMPDIR=$top/tmp command buildah --root "$top/storage" --runroot "$top/run" --storage-driver vfs "$@"; }
created=$(date -u -d "@$SOURCE_DATE_EPOCH" +%Y-%m-%dT%H:%M:%SZ)
revision=$(git rev-parse HEAD)
list=byteorder:$version
quiet buildah manifest create "$list"
images=()
while read -r name platforms; do
	[[ " ${rows[*]} " == *" $name "* ]] || continue
	folder=$(musl_folder "$name" oci)
	tarball=${file[$name.musl]}
	tree=$top/$name
	mkdir -p "$tree/usr/bin" "$tree/usr/share/man/man1" "$tree/usr/share/licenses/byteorder"
	cp "$folder/byteorder" "$tree/usr/bin/"
	cp "$folder/byteorder.1" "$tree/usr/share/man/man1/"
	cp "$folder/LICENSE" "$tree/usr/share/licenses/byteorder/"
	stamp "$tree"
	labels=(version="$version" licenses="$(licences "$dist/$tarball.cdx.json")" revision="$revision"
		title=byteorder description="$(sed -n 's/^CMAKE_PROJECT_DESCRIPTION:STATIC=//p' "$work/$name/CMakeCache.txt")"
		created="$created" url="$homepage" authors="$maintainer")
	for platform in ${platforms//,/ }; do
		arch=${platform%%/*} variant=${platform#"$arch"}
		container=$(buildah from --quiet scratch)
		quiet buildah copy --quiet "$container" "$tree/" /
		quiet buildah config --os linux --arch "$arch" ${variant:+--variant "${variant#/}"} \
			--entrypoint '["/usr/bin/byteorder"]' --created-by "COPY the program, manual page and licence of $tarball" \
			"${labels[@]/#/--label=org.opencontainers.image.}" "$container"
		image=$(buildah commit --quiet --identity-label=false --timestamp "$SOURCE_DATE_EPOCH" "$container")
		quiet buildah rm "$container"
		quiet buildah manifest add "$list" "containers-storage:$image"
	done
	images+=("linux/${platforms//,/,linux/}=$dist/$tarball.cdx.json")
done < <("$source/tools/platforms" get --makes oci name oci)
wait $!  # the table's reader, which fails on a row it cannot read
quiet buildah manifest push --quiet --all "$list" "oci:$top/layout:$version"
# Each image by a name of its own, byteorder:VERSION-ARCH[-VARIANT], in
# every image store: a Docker with containerd's store, which reads the
# index, names each of its manifests as their annotations say, beside the
# image index's byteorder:VERSION; a Docker with the classic store, and
# podman, read Docker's own manifest.json, as docker save writes it beside
# the layout.
python3 -c 'import json, os, sys
layout, name = sys.argv[1:]
path = lambda descriptor: "blobs/" + descriptor["digest"].replace(":", "/")
blob = lambda descriptor: os.path.join(layout, path(descriptor))
index = json.load(open(os.path.join(layout, "index.json")))
named = lambda tag: {"org.opencontainers.image.ref.name": tag.split(":")[1], "io.containerd.image.name": "docker.io/library/" + tag}
index["manifests"][0]["annotations"] = named(name)
images = []
for image in json.load(open(blob(index["manifests"][0])))["manifests"]:
    platform, manifest = image["platform"], json.load(open(blob(image)))
    tag = name + "-" + platform["architecture"] + ("-" + platform["variant"] if "variant" in platform else "")
    index["manifests"].append(dict(image, annotations=named(tag)))
    images.append({"Config": path(manifest["config"]), "RepoTags": [tag],
                   "Layers": [path(layer) for layer in manifest["layers"]]})
json.dump(index, open(os.path.join(layout, "index.json"), "w"), separators=(",", ":"))
json.dump(images, open(os.path.join(layout, "manifest.json"), "w"), separators=(",", ":"))' "$top/layout" "$list"
stamp "$top/layout"
tar -C "$top/layout" --sort=name --owner=0 --group=0 --numeric-owner --format=gnu -cf "$top/$download" \
	oci-layout index.json manifest.json blobs
keep "$top/$download" "$download"
said=$("$source/tools/linkmap" image-sbom "$dist/$download" "$version" "${images[@]}" 2>&1 >"$dist/$download.cdx.json") || fail "$said"
